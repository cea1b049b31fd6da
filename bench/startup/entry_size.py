"""The size of the start-up entry: index.html and every script and style the
first screen loads before anything is fetched on demand."""

import ctypes
import ctypes.util
import re
from pathlib import Path

# What index.html names: its module script, its style sheets and the chunks it preloads.
HTML_REFERENCE = re.compile(r"""<(?:script|link)\b[^>]*?\b(?:src|href)="/?([^"]+\.(?:js|css))"[^>]*>""")
# A static import of another chunk in a built module: `import"./a.js"` or `…from"./a.js"`.
# Dynamic imports (`import("./a.js")`) are what loads on demand, and are left out.
STATIC_IMPORT = re.compile(r"""(?:\bimport|\bfrom)\s*["']\./([^"']+\.js)["']""")


def entry_files(folder):
    """index.html, then what it references, then their static imports, each once."""
    html = (folder / "index.html").read_text()
    files, todo = ["index.html"], HTML_REFERENCE.findall(html)
    while todo:
        name = todo.pop(0)
        if name in files or not (folder / name).is_file():
            continue
        files.append(name)
        if name.endswith(".js"):
            todo.extend(STATIC_IMPORT.findall((folder / name).read_text()))
    return files


def brotli_size(data):
    """The size brotli at its highest quality gives, through the system's libbrotlienc."""
    library = ctypes.CDLL(ctypes.util.find_library("brotlienc") or "libbrotlienc.so.1")
    size = ctypes.c_size_t(len(data) + 1024)
    out = ctypes.create_string_buffer(size.value)
    # quality 11, window 22 (the defaults), generic mode
    if not library.BrotliEncoderCompress(11, 22, 0, ctypes.c_size_t(len(data)), data, ctypes.byref(size), out):
        raise RuntimeError("brotli could not compress the start-up entry")
    return size.value


def entry_size(folder: Path):
    """(files, uncompressed bytes, brotli bytes), each file compressed on its own as it is served."""
    files = entry_files(folder)
    contents = [(folder / name).read_bytes() for name in files]
    return files, sum(len(c) for c in contents), sum(brotli_size(c) for c in contents)


def describe(folder: Path):
    files, raw, compressed = entry_size(folder)
    return (f"start-up entry: {raw / 1000:.1f} KB, {compressed / 1000:.1f} KB brotli, in {len(files)} files "
            f"({', '.join(files)})")


if __name__ == "__main__":
    import sys

    print(describe(Path(sys.argv[1])))
