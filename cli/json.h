// JSON output of the decoded fields.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct Field;

// A JSON string literal of UTF-8 text: quotes, backslashes and control
// characters (NUL included) escaped.
std::string json_string(const std::string& utf8);
// UTF-8 of code page 437 text for JSON: NUL stays NUL (escaped later), so a
// tag of codes without a character reads back as it was.
std::string cp437_text_json(const std::string& s);

// What a script checks before it reads on: the document's kind and the
// version of its layout (the schema installed beside the help file).
inline constexpr const char* JSON_FORMAT = "kr710-setup";
inline constexpr int JSON_VERSION = 1;

// The fields nested as objects and arrays in their order:
// {"format": "kr710-setup", "version": 1, "hardware": {...}, ..., "signal": {"dtmf_code": [...]},
//  "channels": {"group_size": [...], "left": n, "mem": [{...}], "ch": [{...}]}}.
// Elements of the arrays of records begin with "number" (channels) or
// "name" (the special records).
void write_json(FILE* out, const std::vector<Field>& fields);
