/*
 * Streams a flat list of decoded fields as one nested JSON document, without building a tree
 * first. write_json prints the header members, hands the fields in turn to a JsonWriter and lets
 * it close what is still open. The writer only compares a field's block, array and index with
 * those of the last one, so fields that belong together must follow each other; a block that came
 * back later would be opened again under the same key. Keys pass through json_string, but values
 * from json_members are printed as they come and must already be JSON.
 */
#include "cli/json.h"

#include "cli/fields.h"
#include "model/fields.h"
#include "platform/cp437.h"

std::string json_string(const std::string& s) {
  std::string out = "\"";
  // Unsigned matters: as negative chars, UTF-8 bytes would pass the test for c < 0x20 and be
  // escaped one by one.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string cp437_text_json(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == 0) {
      out += '\0';
      continue;
    }
    char u[4];
    size_t n = cp437_utf8(c, u);
    out.append(u, n);
  }
  return out;
}

namespace {

// Writes the nesting as the fields come: a block opens an object, an array
// an array, an element with keys an object inside it.
class JsonWriter {
public:
  explicit JsonWriter(FILE* f) : out_(f) {}

  void field(const Field& f) {
    if (f.block != block_) {
      // The array lies inside the block, so it ends first. This also clears array_, so an array of
      // the same name in the next block opens afresh.
      close_array();
      if (!block_.empty()) std::fprintf(out_, "\n  },\n");
      std::fprintf(out_, "  %s: {\n", json_string(f.block).c_str());
      block_ = f.block;
      first_in_block_ = true;
    }
    if (f.array.empty()) {
      close_array();
      sep_block();
      const char* sep = "";
      for (const auto& [key, value] : f.json_members()) {
        std::fprintf(out_, "%s    %s: %s", sep, json_string(key).c_str(), value.c_str());
        sep = ",\n";
      }
      return;
    }
    if (f.array != array_) {
      close_array();
      sep_block();
      std::fprintf(out_, "    %s: [", json_string(f.array).c_str());
      array_ = f.array;
      index_ = -1;
      // Settled by the array's first field and kept until close_array, which needs it to know
      // which brackets are open.
      records_ = !f.key.empty();
    }
    if (!records_) {
      std::fprintf(out_, "%s%s", index_ < 0 ? "" : ", ", f.json_members().front().second.c_str());
      index_ = f.index;
      return;
    }
    if (f.index != index_) {
      if (index_ >= 0) std::fprintf(out_, "},");
      std::fprintf(out_, "\n      {");
      index_ = f.index;
      if (f.records && f.records->elements == Elements::numbered)
        std::fprintf(out_, "\"number\": %d, ", f.index + 1);
      else if (f.records && f.records->elements == Elements::named && f.index >= 0 && f.index < f.records->values.count)
        std::fprintf(out_, "\"name\": %s, ", json_string(f.records->values.texts[f.index]).c_str());
      // A number or name brings its own comma, so the next key must not add one: index 0 prints
      // "number": 1, and then the key.
      first_in_record_ = true;
    }
    for (const auto& [key, value] : f.json_members()) {
      std::fprintf(out_, "%s%s: %s", first_in_record_ ? "" : ", ", json_string(key).c_str(), value.c_str());
      first_in_record_ = false;
    }
  }

  void finish() {
    close_array();
    if (!block_.empty()) std::fprintf(out_, "\n  }\n");
  }

private:
  void sep_block() {
    std::fprintf(out_, "%s", first_in_block_ ? "" : ",\n");
    first_in_block_ = false;
  }
  void close_array() {
    if (array_.empty()) return;
    if (records_)
      std::fprintf(out_, "%s\n    ]", index_ >= 0 ? "}" : "");
    else
      std::fprintf(out_, "]");
    array_.clear();
  }

  FILE* out_;
  std::string block_, array_;
  int index_ = -1;
  bool records_ = false;
  bool first_in_block_ = true;
  bool first_in_record_ = true;
};

}  // namespace

void write_json(FILE* out, const std::vector<Field>& fields) {
  std::fprintf(out, "{\n  \"format\": %s,\n  \"version\": %d,\n", json_string(JSON_FORMAT).c_str(), JSON_VERSION);
  JsonWriter w(out);
  for (const Field& f : fields) w.field(f);
  w.finish();
  std::fprintf(out, "}\n");
}
