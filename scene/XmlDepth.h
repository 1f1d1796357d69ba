#pragma once

// RapidXml recurses once per nesting level, so a deep file would overflow the stack; the program's
// XML files (profiles, export templates) need a handful of levels.
constexpr int kMaxXmlElementDepth = 256;

// The deepest element nesting of a NUL-terminated document, counted the way RapidXml reads it:
// comments, CDATA, processing instructions and DOCTYPE (with its bracketed subset) open nothing,
// quoted attribute values may hold '<', '>' and '/', and "<a/>" closes itself. The scan stops at
// the first construct RapidXml would refuse (it throws there before going deeper) or once the
// limit is passed.
int XmlElementDepth(const char* text, int limit);
