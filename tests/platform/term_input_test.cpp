#include <gtest/gtest.h>
#include <cstdint>
#include <random>
#include <string>
#include <vector>
#include "platform/keyboard.h"
#include "platform/keycodes.h"
#include "platform/mouse.h"
#include "platform/term_input.h"

namespace {

// The tick comes a second after the bytes and settles a lone Esc or an unfinished sequence, so
// nothing is left waiting for the next call. That is why calls with the same decoder can each
// start at time 0 again; held buttons and key strings do carry over.
std::vector<TermEvent> decode(const std::string& bytes, TermInput& in, long t = 0) {
  std::vector<TermEvent> ev;
  in.feed(bytes.data(), bytes.size(), t, ev);
  in.tick(t + 1000, ev);  // nothing waits after a second
  return ev;
}

std::vector<TermEvent> decode(const std::string& bytes) {
  TermInput in;
  return decode(bytes, in);
}

// code holds the scan code in its high byte and the character in its low byte, as the PC BIOS
// does: a is 0x1E61, scan code 0x1E and character 0x61. As bytes is a C string, a key sent as a
// zero byte cannot stand in the table.
struct KeyCase {
  const char* bytes;
  uint16_t code;
  int shift;
};

// Forms from several terminals lead to one code. In the xterm forms the number after the semicolon
// is 1 plus Shift 1, Alt 2 and Ctrl 4, so \x1b[1;6D has 6 = 1 + 1 + 4, Ctrl+Shift+Left. Characters
// outside ASCII carry scan code 0 and their code page 437 byte; sharp s and beta share 0xE1.
// Literals such as \x1b and f are split because a hex escape takes in the hex digits that follow
// it.
const KeyCase key_cases[] = {
    // Characters with their US scan codes
    {"a", 0x1E61, 0},
    {"A", 0x1E41, KF_LSHIFT},
    {"1", 0x0231, 0},
    {" ", 0x3920, 0},
    {"!", 0x0221, KF_LSHIFT},
    {"~", 0x297E, KF_LSHIFT},
    {"/", 0x352F, 0},
    // Control keys
    {"\r", K_ENTER, 0},
    {"\x7f", K_BACKSPACE, 0},
    {"\x08", K_BACKSPACE, 0},
    {"\t", K_TAB, 0},
    {"\x1b[Z", K_SHIFT_TAB, KF_LSHIFT},
    {"\x01", 0x1E01, KF_CTRL},
    {"\x1a", 0x2C1A, KF_CTRL},
    {"\x06", 0x2106, KF_CTRL},
    // Function keys: xterm, vt220/rxvt, Linux console
    {"\x1bOP", K_F1, 0},
    {"\x1b[11~", K_F1, 0},
    {"\x1b[[A", K_F1, 0},
    {"\x1b[[E", K_F5, 0},
    {"\x1bOS", K_F4, 0},
    {"\x1b[15~", K_F5, 0},
    {"\x1b[21~", K_F10, 0},
    {"\x1b[23~", K_F11, 0},
    {"\x1b[24~", K_F12, 0},
    {"\x1b[1;2P", K_SHIFT_F1, KF_LSHIFT},
    {"\x1b[1;5P", K_CTRL_F1, KF_CTRL},
    {"\x1b[1;3P", K_ALT_F1, KF_ALT},
    {"\x1bO2P", K_SHIFT_F1, KF_LSHIFT},
    {"\x1b[20;2~", K_SHIFT_F9, KF_LSHIFT},
    {"\x1b[21;5~", K_CTRL_F10, KF_CTRL},
    {"\x1b[21;3~", K_ALT_F10, KF_ALT},
    {"\x1b[23;2~", K_SHIFT_F11, KF_LSHIFT},
    {"\x1b[24;5~", K_CTRL_F12, KF_CTRL},
    {"\x1b[24;3~", K_ALT_F12, KF_ALT},
    {"\x1b[33~", K_SHIFT_F9, KF_LSHIFT},
    {"\x1b[25~", 0x5600, KF_LSHIFT},
    {"\x1b[11^", K_CTRL_F1, KF_CTRL},
    // Cursor keys and their modifier forms
    {"\x1b[A", K_UP, 0},
    {"\x1bOA", K_UP, 0},
    {"\x1b[B", K_DOWN, 0},
    {"\x1bOC", K_RIGHT, 0},
    {"\x1b[D", K_LEFT, 0},
    {"\x1b[1;2A", K_UP, KF_LSHIFT},
    {"\x1b[1;2D", K_LEFT, KF_LSHIFT},
    {"\x1b[1;5D", K_CTRL_LEFT, KF_CTRL},
    {"\x1b[1;5C", K_CTRL_RIGHT, KF_CTRL},
    {"\x1b[1;5A", K_CTRL_UP, KF_CTRL},
    {"\x1b[1;5B", K_CTRL_DOWN, KF_CTRL},
    {"\x1b[1;3B", K_ALT_DOWN, KF_ALT},
    {"\x1b[1;6D", K_CTRL_LEFT, KF_CTRL | KF_LSHIFT},
    {"\x1bOd", K_CTRL_LEFT, KF_CTRL},
    {"\x1b[d", K_LEFT, KF_LSHIFT},
    {"\x1b[a", K_UP, KF_LSHIFT},
    {"\x1b\x1b[A", K_ALT_UP, KF_ALT},
    {"\x1b\x1bOD", K_ALT_LEFT, KF_ALT},
    {"\x1b[H", K_HOME, 0},
    {"\x1b[1~", K_HOME, 0},
    {"\x1b[7~", K_HOME, 0},
    {"\x1bOH", K_HOME, 0},
    {"\x1b[F", K_END, 0},
    {"\x1b[4~", K_END, 0},
    {"\x1b[8~", K_END, 0},
    {"\x1b[1;5H", K_CTRL_HOME, KF_CTRL},
    {"\x1b[1;5F", K_CTRL_END, KF_CTRL},
    {"\x1b[7^", K_CTRL_HOME, KF_CTRL},
    {"\x1b[5~", K_PGUP, 0},
    {"\x1b[6~", K_PGDN, 0},
    {"\x1b[5;5~", K_CTRL_PGUP, KF_CTRL},
    {"\x1b[6;5~", K_CTRL_PGDN, KF_CTRL},
    {"\x1b[5;3~", K_ALT_PGUP, KF_ALT},
    {"\x1b[6^", K_CTRL_PGDN, KF_CTRL},
    {"\x1b[2~", K_INS, 0},
    {"\x1b[3~", K_DEL, 0},
    {"\x1b[3;5~", K_CTRL_DEL, KF_CTRL},
    {"\x1b[2$", K_INS, KF_LSHIFT},
    {"\x1b[3;2~", K_DEL, KF_LSHIFT},
    // Alt as an Esc prefix and in the modifier forms
    {"\x1b"
     "f",
     K_ALT_F, KF_ALT},
    {"\x1b"
     "F",
     K_ALT_F, KF_ALT | KF_LSHIFT},
    {"\x1b"
     "e",
     K_ALT_E, KF_ALT},
    {"\x1b"
     "1",
     0x7800, KF_ALT},
    {"\x1b"
     "0",
     0x8100, KF_ALT},
    {"\x1b"
     "=",
     0x8300, KF_ALT},
    {"\x1b"
     ",",
     0x3300, KF_ALT},
    {"\x1b\r", 0x1C00, KF_ALT},
    {"\x1b\x7f", 0x0E00, KF_ALT},
    {"\x1b[27;3;102~", K_ALT_F, KF_ALT},
    {"\x1b[102;3u", K_ALT_F, KF_ALT},
    {"\x1b[97;5u", 0x1E01, KF_CTRL},
    {"\x1b[13;5u", K_CTRL_ENTER, KF_CTRL},
    // Keypad in application mode
    {"\x1bOM", K_ENTER, 0},
    {"\x1bOk", 0x0D2B, KF_LSHIFT},
    {"\x1bOq", 0x0231, 0},
    // Characters of code page 437 typed as UTF-8
    {"\xc3\xa9", 0x0082, 0},
    {"\xe2\x96\x91", 0x00B0, 0},
    {"\xc3\x9f", 0x00E1, 0},
    {"\xce\xb2", 0x00E1, 0},
};

}  // namespace

TEST(TermInput, KeyTable) {
  for (const KeyCase& k : key_cases) {
    std::string bytes = k.bytes;
    auto ev = decode(bytes);
    // Exactly one event: neither a stray Esc nor the tail of the sequence may come out as further
    // keys.
    ASSERT_EQ(ev.size(), 1u) << "bytes: " << testing::PrintToString(bytes);
    EXPECT_EQ(ev[0].kind, TermEvent::KEY) << testing::PrintToString(bytes);
    EXPECT_EQ(ev[0].code, k.code) << testing::PrintToString(bytes) << " gave " << std::hex << ev[0].code;
    EXPECT_EQ(ev[0].shift, k.shift) << testing::PrintToString(bytes);
  }
  // The length is given because a zero byte would otherwise end the string and leave nothing to
  // decode.
  auto ev = decode(std::string("\0", 1));  // Ctrl+Space
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].code, 0x0300);
}

TEST(TermInput, CtrlCIsABreakNotAKey) {
  auto ev = decode(
      "a\x03"
      "b");
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[1].kind, TermEvent::BREAK);
  EXPECT_EQ(ev[2].code, 0x3062);
  // Even inside a sequence, where it cuts the sequence off.
  ev = decode("\x1b[1\x03");
  // The \x1b[1 that was cut off gives no event of its own, neither an Esc nor a 1.
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].kind, TermEvent::BREAK);
}

TEST(TermInput, DroppedWhole) {
  // Unknown, foreign or uncodable input leaves nothing behind, and what
  // follows it is read normally.
  const char* dropped[] = {"\x1b[99~", "\x1b[?1;2c", "\x1b[200~", "\x1b[E", "\x1b[1;5Y", "\x1b[5x", "\x1b[<66;5;5M",
                           "\x1b[<67;5;5m", "\xe2\x82\xac", "\xe2\x98\xba", "\x80", "\xff", "\xc3", "\xe2\x96",
                           "\x1b[1;5", "\x1b[<0;5",
                           // parameter lists we cannot read: too many, a prefix in the middle
                           "\x1b[1;2;3;4;5;6;7;8;9A", "\x1b[1<5A", "\x1bO1;2;3;4;5;6;7;8;9P"};
  for (const char* d : dropped) {
    TermInput in;
    std::vector<TermEvent> ev;
    in.feed(d, std::char_traits<char>::length(d), 0, ev);
    in.tick(1000, ev);
    in.feed("x", 1, 1001, ev);
    ASSERT_EQ(ev.size(), 1u) << testing::PrintToString(std::string(d));
    EXPECT_EQ(ev[0].code, 0x2D78) << testing::PrintToString(std::string(d));
  }
  // A broken UTF-8 character does not take the next character with it.
  auto ev = decode("\xc3q");
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].code, 0x1071);
  // Far too long: dropped up to its end.
  std::string longseq = "\x1b[" + std::string(200, '1') + "Ab";
  ev = decode(longseq);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].code, 0x3062);
  // A whole sequence we cannot read goes at once: the key typed right
  // behind it, in the same read, is not held up or lost.
  for (const char* d : {"\x1b[99~", "\x1b[1;2;3;4;5;6;7;8;9A", "\x1b[1<5A", "\x1bO1;2;3;4;5;6;7;8;9P"}) {
    ev = decode(std::string(d) + "x");
    ASSERT_EQ(ev.size(), 1u) << testing::PrintToString(std::string(d));
    EXPECT_EQ(ev[0].code, 0x2D78) << testing::PrintToString(std::string(d));
  }
}

TEST(TermInput, LoneEscAfterItsDelay) {
  TermInput in(25);
  std::vector<TermEvent> ev;
  // This Esc could still begin a sequence, so it is held until 1000 + 25 = 1025. next_timeout()
  // gives the time left, 15 at 1010, and -1 when nothing waits. A tick at 1024 is too early, one
  // at exactly 1025 is enough.
  in.feed("\x1b", 1, 1000, ev);
  EXPECT_TRUE(ev.empty());
  EXPECT_EQ(in.next_timeout(1000), 25);
  EXPECT_EQ(in.next_timeout(1010), 15);
  in.tick(1024, ev);
  EXPECT_TRUE(ev.empty());
  in.tick(1025, ev);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].code, K_ESC);
  EXPECT_EQ(in.next_timeout(1025), -1);
}

TEST(TermInput, EscPrefixAgainstLoneEsc) {
  TermInput in(25);
  std::vector<TermEvent> ev;
  // Within the delay: Alt+F.
  in.feed("\x1b", 1, 0, ev);
  in.feed("f", 1, 10, ev);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].code, K_ALT_F);
  // After it, even if nobody ticked in between: Esc, then f.
  ev.clear();
  in.feed("\x1b", 1, 100, ev);
  // 40 ms have passed, more than the 25 allowed, so feed() itself has to give out the old Esc
  // before it reads the f.
  in.feed("f", 1, 140, ev);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].code, K_ESC);
  EXPECT_EQ(ev[1].code, 0x2166);
  // Two Esc keys typed apart.
  ev.clear();
  in.feed("\x1b", 1, 200, ev);
  // Ticking 30 ms after the first Esc gives it out, so the second cannot join it as the start of
  // an Alt form like \x1b\x1b[A.
  in.tick(230, ev);
  in.feed("\x1b", 1, 300, ev);
  in.tick(330, ev);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].code, K_ESC);
  EXPECT_EQ(ev[1].code, K_ESC);
}

TEST(TermInput, SequencesInPieces) {
  // A late piece still belongs to its key if it carries a sequence on. With a gap of 60 and no
  // ticks, [A after \x1b makes K_UP although the Esc delay of 25 has passed, where a late f would
  // make Esc and f. With ticks, \x1b[2 also outlives 60 ms and becomes K_F12 on 4~, so the Esc
  // delay ends a bare Esc but not a sequence under way.
  struct Split {
    std::vector<std::string> pieces;
    long gap_ms;
    bool ticks;  // the reader waited in between (else it was busy)
    uint16_t code;
  } splits[] = {
      {{"\x1b[1;", "5D"}, 10, true, K_CTRL_LEFT},
      {{"\x1b", "[", "1", ";", "5", "C"}, 5, true, K_CTRL_RIGHT},
      {{"\x1b", "OP"}, 10, true, K_F1},
      {{"\x1b[2", "4~"}, 60, true, K_F12},
      {{"\xe2", "\x96", "\x91"}, 10, true, 0x00B0},
      // Read late, after the Esc delay: still one key.
      {{"\x1b", "[A"}, 60, false, K_UP},
      {{"\x1b", "O", "P"}, 60, false, K_F1},
  };
  for (const auto& s : splits) {
    TermInput in(25);
    std::vector<TermEvent> ev;
    long t = 0;
    for (const auto& p : s.pieces) {
      // Ticks at the moment the next piece arrives, before it is fed, so a pending piece has
      // waited the full gap.
      if (s.ticks) in.tick(t, ev);
      in.feed(p.data(), p.size(), t, ev);
      t += s.gap_ms;
    }
    in.tick(t + 1000, ev);
    ASSERT_EQ(ev.size(), 1u) << testing::PrintToString(s.pieces);
    EXPECT_EQ(ev[0].code, s.code) << testing::PrintToString(s.pieces);
  }
}

TEST(TermInput, TerminfoStringsWin) {
  TermInput in;
  // Each entry overrides a built-in meaning: \x1b[25~ is 0x5600 in the key table and K_F11 here.
  in.set_key_strings({{"\x1b"
                       "A",
                       K_UP, 0},
                      {"\x1b[25~", K_F11, 0},
                      {"\x7f", K_DEL, 0}});
  EXPECT_EQ(decode("\x1b"
                   "A",
                   in)[0]
                .code,
            K_UP);  // not Alt+A
  EXPECT_EQ(decode("\x1b[25~", in)[0].code, K_F11);
  // An extra Esc in front makes the Alt form of a given string too, without an entry of its own.
  EXPECT_EQ(decode("\x1b\x1b[25~", in)[0].code, K_ALT_F11);
  EXPECT_EQ(decode("\x7f", in)[0].code, K_BACKSPACE);  // single bytes keep their meaning
  EXPECT_EQ(decode("\x1b[A", in)[0].code, K_UP);       // the built-in forms stay
}

TEST(TermInput, SgrMouse) {
  TermInput in;
  struct Step {
    const char* bytes;
    int col, row, buttons, shift;
  } steps[] = {
      {"\x1b[<0;10;5M", 9, 4, MSM_LEFT, 0},    // left press
      {"\x1b[<32;11;5M", 10, 4, MSM_LEFT, 0},  // drag
      {"\x1b[<2;11;5M", 10, 4, MSM_LEFT | MSM_RIGHT, 0},
      {"\x1b[<2;11;5m", 10, 4, MSM_LEFT, 0},      // right released
      {"\x1b[<0;12;6m", 11, 5, 0, 0},             // left released
      {"\x1b[<35;1;1M", 0, 0, 0, 0},              // motion, no button
      {"\x1b[<1;80;25M", 79, 24, MSM_MIDDLE, 0},  // middle, last cell
      {"\x1b[<1;80;25m", 79, 24, 0, 0},
      {"\x1b[<4;3;3M", 2, 2, MSM_LEFT, KF_LSHIFT},  // shift+click
      {"\x1b[<32;200;90M", 79, 24, MSM_LEFT, 0},    // drag off a larger screen: nearest cell
      {"\x1b[<0;200;90m", 79, 24, 0, 0},
  };
  for (const auto& s : steps) {
    auto ev = decode(s.bytes, in);
    ASSERT_EQ(ev.size(), 1u) << s.bytes + 1;
    EXPECT_EQ(ev[0].kind, TermEvent::MOUSE);
    EXPECT_EQ(ev[0].col, s.col) << s.bytes + 1;
    EXPECT_EQ(ev[0].row, s.row) << s.bytes + 1;
    EXPECT_EQ(ev[0].buttons, s.buttons) << s.bytes + 1;
    EXPECT_EQ(ev[0].shift, s.shift) << s.bytes + 1;
  }
  // A press beside the 80x25 screen, its drag and its release hit nothing.
  for (const char* beside : {"\x1b[<0;81;3M", "\x1b[<32;90;3M", "\x1b[<0;81;3m", "\x1b[<2;3;26M", "\x1b[<2;3;26m"}) {
    auto ev = decode(beside, in);
    ASSERT_EQ(ev.size(), 1u) << beside + 1;
    EXPECT_EQ(ev[0].kind, TermEvent::MOUSE);
    EXPECT_EQ(ev[0].col, 80) << beside + 1;
    EXPECT_EQ(ev[0].row, 25) << beside + 1;
  }
  // The old report form: button, column and row as bytes offset by 32.
  auto ev = decode(
      std::string("\x1b[M") + static_cast<char>(32 + 0) + static_cast<char>(32 + 10) + static_cast<char>(32 + 5), in);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].col, 9);
  EXPECT_EQ(ev[0].row, 4);
  EXPECT_EQ(ev[0].buttons, MSM_LEFT);
  ev = decode(
      std::string("\x1b[M") + static_cast<char>(32 + 3) + static_cast<char>(32 + 10) + static_cast<char>(32 + 5), in);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].buttons, 0);
}

TEST(TermInput, WheelNotches) {
  TermInput in;
  decode("\x1b[<0;10;5M", in);  // left held
  struct Case {
    std::string bytes;
    int wheel, col, row;
  } cases[] = {
      {"\x1b[<64;10;5M", -1, 9, 4},      // up, SGR
      {"\x1b[<65;12;7M", 1, 11, 6},      // down
      {"\x1b[<81;12;7M", 1, 11, 6},      // with Ctrl
      {"\x1b[<64;200;90M", -1, 80, 25},  // beside the screen
      {std::string("\x1b[M") + static_cast<char>(32 + 64) + static_cast<char>(32 + 3) + static_cast<char>(32 + 4), -1,
       2, 3},
      {std::string("\x1b[M") + static_cast<char>(32 + 65) + static_cast<char>(32 + 3) + static_cast<char>(32 + 4), 1, 2,
       3},
  };
  for (const auto& c : cases) {
    auto ev = decode(c.bytes, in);
    ASSERT_EQ(ev.size(), 1u) << testing::PrintToString(c.bytes);
    EXPECT_EQ(ev[0].kind, TermEvent::WHEEL);
    EXPECT_EQ(ev[0].wheel, c.wheel);
    EXPECT_EQ(ev[0].col, c.col);
    EXPECT_EQ(ev[0].row, c.row);
  }
  // The notches leave the held button alone: its release still comes.
  auto ev = decode("\x1b[<0;10;5m", in);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].kind, TermEvent::MOUSE);
  EXPECT_EQ(ev[0].buttons, 0);
  // Sideways scrolling and wheel "releases" are not notches.
  EXPECT_TRUE(decode("\x1b[<66;5;5M\x1b[<67;5;5M\x1b[<64;5;5m", in).empty());
}

TEST(TermInput, BurstTypedAheadArrivesInOrder) {
  // 1000 keys in one read: characters, sequences and UTF-8 mixed.
  const struct {
    const char* bytes;
    uint16_t code;
  } keys[] = {{"a", 0x1E61},        {"\x1b[A", K_UP}, {"Z", 0x2C5A},    {"\x1b[1;5D", K_CTRL_LEFT},
              {"\xc3\xa9", 0x0082}, {"\r", K_ENTER},  {"\x1bOP", K_F1}, {"7", 0x0837}};
  std::string all;
  std::vector<uint16_t> want;
  for (int i = 0; i < 1000; ++i) {
    all += keys[i % 8].bytes;
    want.push_back(keys[i % 8].code);
  }
  TermInput in;
  std::vector<TermEvent> ev;
  // No tick follows: each key is complete in itself, so feed() has to hand out all 1000 at once. A
  // bare Esc in the list would break this, since it has to wait.
  in.feed(all.data(), all.size(), 0, ev);
  ASSERT_EQ(ev.size(), 1000u);
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(ev[i].code, want[i]) << "key " << i;
}

TEST(TermInput, RandomBytesNeverCrashOrLeaveTheScreen) {
  std::mt19937 rng(710);
  // Bytes drawn mostly from what sequences are made of, so that many
  // near-sequences are tried.
  const std::string alphabet =
      "\x1b\x1b\x1b[[[O<;;;0123456789~^$@MmABCDHFPQRSZuabcd\x03\r\x7f\xc3\xe2\x96\x91\xa9\x80\xff";
  long t = 0;
  TermInput in;
  in.set_key_strings({{"\x1b[[Z", K_F11, 0}});
  size_t events = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string s;
    int n = static_cast<int>(rng() % 24);
    for (int i = 0; i < n; ++i)
      s += (rng() % 4 == 0) ? static_cast<char>(rng() & 0xFF) : alphabet[rng() % alphabet.size()];
    std::vector<TermEvent> ev;
    in.feed(s.data(), s.size(), t, ev);
    t += static_cast<long>(rng() % 60);
    in.tick(t, ev);
    ASSERT_LE(in.next_timeout(t), 100);
    for (const auto& e : ev) {
      if (e.kind == TermEvent::KEY) {
        ASSERT_NE(e.code, 0);
      }
      if (e.kind == TermEvent::MOUSE || e.kind == TermEvent::WHEEL) {
        if (e.col == 80 && e.row == 25) continue;  // beside the screen
        ASSERT_GE(e.col, 0);
        ASSERT_LT(e.col, 80);
        ASSERT_GE(e.row, 0);
        ASSERT_LT(e.row, 25);
        ASSERT_EQ(e.buttons & ~7, 0);
      }
    }
    events += ev.size();
  }
  EXPECT_GT(events, 0u);
  // And it is back in step afterwards.
  std::vector<TermEvent> ev;
  in.tick(t + 1000, ev);
  ev.clear();
  in.feed("q", 1, t + 2000, ev);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].code, 0x1071);
}
