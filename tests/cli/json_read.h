// A small JSON reader for checking mola-cli's output: objects keep their
// key order, numbers are doubles (as strtod reads them).
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

// Turns JSON text into a tree of nodes that a test can read by key or by index. JsonReader walks
// the text once with one position and calls itself for nested values. A node's kind tells which
// field counts: BOOL keeps 1 or 0 in num, and keys[i] belongs to arr[i], so an object's two
// vectors must grow together.
struct Json {
  enum Kind { NUL, BOOL, NUM, STR, ARR, OBJ } kind = NUL;
  double num = 0;
  std::string str;
  std::vector<Json> arr;
  std::vector<std::string> keys;  // an object's keys in order; its values in arr

  // A missing key, or a node that is no object, gives a shared null node, so lookups can be
  // chained. Absent and null therefore look alike here; a test that must tell them apart has to
  // look at keys. With a duplicate key the first one wins.
  const Json& operator[](const std::string& key) const {
    static const Json none;
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == key) return arr[i];
    return none;
  }
  const Json& operator[](size_t i) const {
    static const Json none;
    return i < arr.size() ? arr[i] : none;
  }
};

class JsonReader {
public:
  explicit JsonReader(const std::string& s) : s_(s) {}
  // false when the text is not one JSON value.
  bool parse(Json& out) {
    // Leftover text after the value makes the parse fail, as in "1 2". On false, out may be partly
    // filled.
    if (!value(out)) return false;
    ws();
    return i_ == s_.size();
  }

private:
  void ws() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r')) ++i_;
  }
  // A mismatch consumes nothing, so value() can try the next word from the same position.
  bool lit(const char* w) {
    size_t n = std::string(w).size();
    if (s_.compare(i_, n, w) != 0) return false;
    i_ += n;
    return true;
  }
  bool string(std::string& out) {
    if (s_[i_] != '"') return false;
    ++i_;
    while (i_ < s_.size() && s_[i_] != '"') {
      char c = s_[i_++];
      // The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would otherwise be
      // negative and be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) return false;
      char e = s_[i_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          if (i_ + 4 > s_.size()) return false;
          unsigned long u = std::strtoul(s_.substr(i_, 4).c_str(), nullptr, 16);
          i_ += 4;
          // The code point is stored as UTF-8 in one, two or three bytes: 00b5 becomes C2 B5, and
          // 2302 becomes E2 8C 82.
          if (u < 0x80) {
            out += static_cast<char>(u);
          } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
          } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
          }
          break;
        }
        default: return false;
      }
    }
    if (i_ >= s_.size()) return false;
    ++i_;
    return true;
  }
  bool value(Json& v) {
    ws();
    if (i_ >= s_.size()) return false;
    char c = s_[i_];
    if (c == '{') {
      v.kind = Json::OBJ;
      ++i_;
      ws();
      // At the end of the text s_[i_] reads as a zero byte, which matches no bracket or comma, so
      // cut-off input fails. The empty object is handled before the loop because the loop wants a
      // key after each comma; that also refuses a trailing comma.
      if (s_[i_] == '}') return ++i_, true;
      for (;;) {
        ws();
        std::string k;
        if (!string(k)) return false;
        ws();
        if (s_[i_++] != ':') return false;
        Json item;
        if (!value(item)) return false;
        v.keys.push_back(k);
        v.arr.push_back(item);
        ws();
        if (s_[i_] == ',') {
          ++i_;
          continue;
        }
        if (s_[i_] == '}') return ++i_, true;
        return false;
      }
    }
    if (c == '[') {
      v.kind = Json::ARR;
      ++i_;
      ws();
      if (s_[i_] == ']') return ++i_, true;
      for (;;) {
        Json item;
        if (!value(item)) return false;
        v.arr.push_back(item);
        ws();
        if (s_[i_] == ',') {
          ++i_;
          continue;
        }
        if (s_[i_] == ']') return ++i_, true;
        return false;
      }
    }
    if (c == '"') {
      v.kind = Json::STR;
      return string(v.str);
    }
    if (lit("true")) {
      v.kind = Json::BOOL;
      v.num = 1;
      return true;
    }
    if (lit("false")) {
      v.kind = Json::BOOL;
      return true;
    }
    if (lit("null")) return true;
    char* end = nullptr;
    v.num = std::strtod(s_.c_str() + i_, &end);
    // No character taken means there was no number here, as at the bracket in "[1,]".
    if (end == s_.c_str() + i_) return false;
    v.kind = Json::NUM;
    i_ = static_cast<size_t>(end - s_.c_str());
    return true;
  }

  // A reference, not a copy: the text must live until parse() returns. A temporary string works
  // when reader and parse() stand in one expression.
  const std::string& s_;
  size_t i_ = 0;
};
