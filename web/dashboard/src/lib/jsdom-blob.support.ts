/** jsdom's Blob cannot give its bytes or text; a test imports this to read them as FileReader can. */

function readWith<T>(read: (reader: FileReader, blob: Blob) => void) {
  return function (this: Blob) {
    return new Promise<T>((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result as T);
      reader.onerror = () => reject(reader.error ?? new Error("The blob could not be read."));
      read(reader, this);
    });
  };
}

if (!("arrayBuffer" in Blob.prototype)) {
  Object.defineProperty(Blob.prototype, "arrayBuffer", {
    value: readWith<ArrayBuffer>((reader, blob) => reader.readAsArrayBuffer(blob)),
  });
}
if (!("text" in Blob.prototype)) {
  Object.defineProperty(Blob.prototype, "text", { value: readWith<string>((reader, blob) => reader.readAsText(blob)) });
}
