// Reading XML documents through the platform's maintained parser: XmlLite
// on Windows (xmllite.dll, which Wine provides too), expat on Linux. Both
// refuse documents with a document type declaration, so no entity can
// expand a small file into a large one, and both report elements the same
// way: names as written (prefix included), attribute values in UTF-8.
//
// A parse belongs to its caller's thread; separate parses may run at once.
#ifndef ZARVELON_PLATFORM_XML_READER_H_
#define ZARVELON_PLATFORM_XML_READER_H_

#include <string>
#include <string_view>
#include <vector>

namespace zv::plat {

struct XmlAttribute {
  std::string name;
  std::string value;  // UTF-8, entities and character references replaced
};

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  // An element opens; an empty one (<a/>) is followed by its end at once.
  virtual void StartElement(std::string_view name, const std::vector<XmlAttribute>& attributes) = 0;
  virtual void EndElement(std::string_view name) = 0;
};

// Parses a whole document held in memory. False, with the parser's reason
// and line in *error, when it is not well-formed XML or has a DTD; the
// handler may have seen the elements before the fault.
bool ParseXml(std::string_view document, XmlHandler& handler, std::string* error);

}  // namespace zv::plat

#endif  // ZARVELON_PLATFORM_XML_READER_H_
