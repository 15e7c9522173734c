// expat, without namespace processing.
#include "platform/xml_reader.h"

#include <expat.h>

#include <climits>
#include <cstdio>

namespace zv::plat {
namespace {

// Reaches the callbacks through expat's user-data pointer. The parser is kept so that OnDoctype
// can stop it, and the attribute vector is reused from one start tag to the next.
struct Parse {
  XML_Parser parser = nullptr;
  XmlHandler* handler = nullptr;
  bool refused_dtd = false;
  std::vector<XmlAttribute> attributes;
};

void OnStart(void* user, const XML_Char* name, const XML_Char** attributes) {
  Parse* parse = static_cast<Parse*>(user);
  parse->attributes.clear();
  // expat passes names and values alternately and ends them with a null name: {"a", "1", null}
  // gives one pair. The list is rebuilt for the next element, so a handler must not hold on to the
  // reference.
  for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) {
    parse->attributes.push_back(XmlAttribute{a[0], a[1]});
  }
  parse->handler->StartElement(name, parse->attributes);
}

void OnEnd(void* user, const XML_Char* name) { static_cast<Parse*>(user)->handler->EndElement(name); }

void OnDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  Parse* parse = static_cast<Parse*>(user);
  parse->refused_dtd = true;
  // XML_FALSE makes the stop final: the XML_Parse call under way returns an error, which ends the
  // loop in ParseXml, and the flag selects the message.
  XML_StopParser(parse->parser, XML_FALSE);
}

}  // namespace

bool ParseXml(std::string_view document, XmlHandler& handler, std::string* error) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (parser == nullptr) {
    if (error != nullptr) *error = "out of memory";
    return false;
  }
  Parse parse;
  parse.parser = parser;
  parse.handler = &handler;
  XML_SetUserData(parser, &parse);
  XML_SetElementHandler(parser, OnStart, OnEnd);
  XML_SetStartDoctypeDeclHandler(parser, OnDoctype);
  bool ok = true;
  // XML_Parse takes an int length: feed large documents in pieces.
  constexpr size_t kPiece = 1 << 20;
  size_t offset = 0;
  // The body runs once even for an empty document, so expat gets its final call and can report the
  // missing root element. With 2.5 MiB the pieces are 1, 1 and 0.5 MiB, and last is true for the
  // third alone.
  do {
    const size_t piece = document.size() - offset < kPiece ? document.size() - offset : kPiece;
    const bool last = offset + piece == document.size();
    if (XML_Parse(parser, document.data() + offset, static_cast<int>(piece), last) !=
        XML_STATUS_OK) {
      ok = false;
      break;
    }
    offset += piece;
  } while (offset < document.size());
  // Built before XML_ParserFree, because the error code and line number are read from the parser.
  if (!ok && error != nullptr) {
    char text[200];
    std::snprintf(text, sizeof text, "%s at line %lu",
                  parse.refused_dtd ? "document type declarations are not accepted"
                                    : XML_ErrorString(XML_GetErrorCode(parser)),
                  static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)));
    *error = text;
  }
  XML_ParserFree(parser);
  return ok;
}

}  // namespace zv::plat
