#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace lumaro {

// A one-value watch cell holding "cancelled", initially false. The registry
// keeps the writing side; the running request keeps the reading side and is
// woken when the value is set. (The writing side is never dropped while its
// request runs: the network engine, which runs the requests, is stopped
// before the registry goes.)
class CancelSignal {
  struct Cell {
    std::atomic<bool> set{false};
    std::mutex mutex;  // guards wake only
    std::function<void()> wake;
  };

 public:
  class Reader {
   public:
    bool cancelled() const { return cell_->set.load(std::memory_order_acquire); }
    // Called (on the cancelling thread) whenever the value changes.
    void on_change(std::function<void()> wake) const;

   private:
    friend class CancelSignal;
    explicit Reader(std::shared_ptr<Cell> cell) : cell_(std::move(cell)) {}
    std::shared_ptr<Cell> cell_;
  };

  class Writer {
   public:
    Writer(Writer&&) noexcept = default;
    Writer& operator=(Writer&&) noexcept = default;
    void cancel() const;

   private:
    friend class CancelSignal;
    explicit Writer(std::shared_ptr<Cell> cell) : cell_(std::move(cell)) {}
    std::shared_ptr<Cell> cell_;
  };

  // A fresh signal: its writing and its reading side.
  static std::pair<Writer, Reader> make();
};

}  // namespace lumaro
