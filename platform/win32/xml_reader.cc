// XmlLite, loaded from the system's xmllite.dll when the first document is
// parsed (the toolchain has no import library for it).
#include "platform/xml_reader.h"

#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <cstdio>

namespace zv::plat {
namespace {

using CreateXmlReaderFn = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

// The static is set once, even when several threads arrive together. A failure is kept as well:
// null, for a missing library or a missing export, is returned from then on without another try.
CreateXmlReaderFn Factory() {
  // Loaded once and kept for the life of the process.
  static CreateXmlReaderFn factory = [] {
    HMODULE module = LoadLibraryA("xmllite.dll");
    return module == nullptr ? nullptr
                             : reinterpret_cast<CreateXmlReaderFn>(
                                   reinterpret_cast<void*>(GetProcAddress(module, "CreateXmlReader")));
  }();
  return factory;
}

std::string Utf8(const wchar_t* text, UINT length) {
  if (text == nullptr || length == 0) return {};
  // The first call only measures, the second converts. With an explicit length no terminator is
  // counted: one UTF-16 unit U+00E9 gives size 2.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                       nullptr, nullptr);
  std::string out(size > 0 ? size : 0, '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), size, nullptr,
                        nullptr);
  }
  return out;
}

// Owns one COM reference and gives it up at the end of the scope, which covers every early return
// in ParseXml. A copy would release the same reference twice.
template <typename T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p != nullptr) p->Release();
  }
};

// The result is false in every case, so callers can return it directly. Without a reader the line
// is reported as 0.
bool Fail(std::string* error, const char* what, HRESULT hr, IXmlReader* reader) {
  if (error == nullptr) return false;
  UINT line = 0;
  if (reader != nullptr) reader->GetLineNumber(&line);
  char text[200];
  std::snprintf(text, sizeof text, "%s (error 0x%08lX) at line %u", what,
                static_cast<unsigned long>(hr), line);
  *error = text;
  return false;
}

}  // namespace

// Only element starts and ends reach the handler; text and comments are passed over. Calls are
// made on the caller's thread, and the name and attributes must be copied if kept, since both are
// reused or destroyed afterwards.
bool ParseXml(std::string_view document, XmlHandler& handler, std::string* error) {
  CreateXmlReaderFn create = Factory();
  if (create == nullptr) return Fail(error, "xmllite.dll is not available", E_FAIL, nullptr);
  // Keeps the cast of the size to UINT below from losing bits.
  if (document.size() > 0x7FFFFFFF) return Fail(error, "document too large", E_FAIL, nullptr);
  Released<IStream> stream;
  stream.p = SHCreateMemStream(reinterpret_cast<const BYTE*>(document.data()),
                               static_cast<UINT>(document.size()));
  if (stream.p == nullptr) return Fail(error, "out of memory", E_OUTOFMEMORY, nullptr);
  Released<IXmlReader> reader;
  HRESULT hr = create(__uuidof(IXmlReader), reinterpret_cast<void**>(&reader.p), nullptr);
  if (FAILED(hr)) return Fail(error, "no XML reader", hr, nullptr);
  reader.p->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
  hr = reader.p->SetInput(stream.p);
  if (FAILED(hr)) return Fail(error, "cannot read the document", hr, reader.p);

  std::vector<XmlAttribute> attributes;
  XmlNodeType type;
  // The end of input returns S_FALSE, which ends the loop without counting as a failure; an error
  // code ends it too and is caught after the loop.
  while ((hr = reader.p->Read(&type)) == S_OK) {
    const wchar_t* text = nullptr;
    UINT length = 0;
    if (type == XmlNodeType_Element) {
      reader.p->GetQualifiedName(&text, &length);
      // Copied now because text is reused for the attributes and the reader's own buffer may
      // change as it moves.
      const std::string name = Utf8(text, length);
      // Asked while the reader still stands on the element, before the attribute walk moves it.
      const bool empty = reader.p->IsEmptyElement() != FALSE;
      attributes.clear();
      for (HRESULT a = reader.p->MoveToFirstAttribute(); a == S_OK;
           a = reader.p->MoveToNextAttribute()) {
        XmlAttribute attribute;
        reader.p->GetQualifiedName(&text, &length);
        attribute.name = Utf8(text, length);
        reader.p->GetValue(&text, &length);
        attribute.value = Utf8(text, length);
        attributes.push_back(std::move(attribute));
      }
      reader.p->MoveToElement();
      handler.StartElement(name, attributes);
      // XmlLite gives no end node for an empty element, so the end is reported here to keep starts
      // and ends paired.
      if (empty) handler.EndElement(name);
    } else if (type == XmlNodeType_EndElement) {
      reader.p->GetQualifiedName(&text, &length);
      handler.EndElement(Utf8(text, length));
    }
  }
  // DtdProcessing_Prohibit makes a document type declaration fail here too.
  if (FAILED(hr)) return Fail(error, "not well-formed XML, or a document type declaration", hr, reader.p);
  return true;
}

}  // namespace zv::plat
