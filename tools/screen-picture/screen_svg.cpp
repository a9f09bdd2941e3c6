/*
 * Turns a grid of character and attribute cells into SVG text, gathered whole in one string and
 * written with a single fwrite at the end. It goes over the grid twice, backgrounds first and then
 * characters, because SVG paints later elements over earlier ones. Both passes join neighbouring
 * cells of a row that share a colour into one run.
 */
#include "screen_svg.h"

#include <string>

#include "platform/cp437.h"

namespace {

const char* const palette[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                 "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                                 "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
const int CELL_W = 9, CELL_H = 18, BASELINE = 14;

int fg(unsigned short cell) { return (cell >> 8) & 0x0F; }
// Cell 0x1E41 gives background 1 here and foreground 14 from fg().
int bg(unsigned short cell) { return (cell >> 12) & 0x07; }  // bit 7 blinks; not drawn

// Markup characters are escaped, and 0, which XML cannot hold, becomes a space so the run keeps
// its cell count.
void append_glyph(std::string& s, unsigned char c) {
  switch (c) {
    case 0: s += ' '; return;
    case '&': s += "&amp;"; return;
    case '<': s += "&lt;"; return;
    case '>': s += "&gt;"; return;
    default: break;
  }
  char buf[4];
  s.append(buf, cp437_utf8(c, buf));
}

}  // namespace

int write_screen_svg(FILE* out, const unsigned short* cells, int rows, int cols) {
  std::string s;
  char line[256];
  snprintf(line, sizeof line,
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n",
           cols * CELL_W, rows * CELL_H, cols * CELL_W, rows * CELL_H);
  s += line;
  s += "<g shape-rendering=\"crispEdges\">\n";
  // Backgrounds: one rectangle for each run of cells of one colour.
  for (int r = 0; r < rows; ++r) {
    const unsigned short* row = cells + r * cols;
    for (int c = 0; c < cols;) {
      // The cell at c matches itself, so e ends past c and the loop moves on.
      int e = c;
      while (e < cols && bg(row[e]) == bg(row[c])) ++e;
      snprintf(line, sizeof line, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n", c * CELL_W,
               r * CELL_H, (e - c) * CELL_W, CELL_H, palette[bg(row[c])]);
      s += line;
      c = e;
    }
  }
  s += "</g>\n";
  // Text: one element for each run of one colour, stretched to its cells so
  // that the columns line up whatever the viewer's monospace font.
  s += "<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"15\" xml:space=\"preserve\">\n";
  for (int r = 0; r < rows; ++r) {
    const unsigned short* row = cells + r * cols;
    for (int c = 0; c < cols;) {
      int e = c;
      // Stays true for a run of only spaces, 0 and 0xFF, which needs no text element.
      bool blank = true;
      while (e < cols && fg(row[e]) == fg(row[c])) {
        unsigned char ch = row[e] & 0xFF;
        if (ch != ' ' && ch != 0 && ch != 0xFF) blank = false;
        ++e;
      }
      if (!blank) {
        // A run from column 2 up to 7 in row 1 gets x 18, baseline y 32 and length 45.
        snprintf(line, sizeof line,
                 "<text x=\"%d\" y=\"%d\" textLength=\"%d\" lengthAdjust=\"spacingAndGlyphs\" fill=\"%s\">", c * CELL_W,
                 r * CELL_H + BASELINE, (e - c) * CELL_W, palette[fg(row[c])]);
        s += line;
        for (int i = c; i < e; ++i) append_glyph(s, row[i] & 0xFF);
        s += "</text>\n";
      }
      c = e;
    }
  }
  s += "</g>\n</svg>\n";
  // Buffered bytes can still fail later, so the caller checks fclose as well.
  return fwrite(s.data(), 1, s.size(), out) == s.size() ? 1 : 0;
}
