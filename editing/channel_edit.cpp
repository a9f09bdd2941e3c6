// Editing one cell of the channel under the table cursor.
#include <cmath>
#include <memory>
#include <new>
#include "editing/editor.h"
#include "files/config.h"
#include "files/files.h"
#include "model/chanaloc.h"
#include "model/hardware.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "toolkit/bitvec.h"
#include "toolkit/bmenu.h"
#include "toolkit/event.h"
#include "toolkit/waits.h"

namespace {

enum { TONE_COUNT = 40, TONE_LIST_ROW = 9, TONE_LIST_LINES = 10 };

// Every entry of the tone list may be chosen; made once for the whole run.
zBitVecX* tone_bits() {
  static zBitVecX bits(TONE_COUNT);
  return &bits;
}

const zMenuData tone_data = {TONE_COUNT, ctcss_tab, nullptr, nullptr};

// The transmit frequency that follows from the receive frequency and shift;
// an own transmit frequency (DUP) stays.
void follow_shift(Channel& c) {
  switch (c.shift) {
    case SHIFT_SIMP: c.tx = c.rx; break;
    case SHIFT_MINUS: c.tx = c.rx - c.offset; break;
    case SHIFT_PLUS: c.tx = c.rx + c.offset; break;
    default: break;
  }
}

// A channel that has just become DUP keeps the transmit frequency it had,
// and a DUP record stores that frequency in steps of its raster: the raster
// flag must be one the frequency lies on, or saving would move it.
void raster_for_own_tx(Channel& c) {
  long n = std::lround(c.tx * 100000.0);
  if (n % 625 == 0)
    c.tx_raster = 1;
  else if (n % 500 == 0)
    c.tx_raster = 0;
}

void tone_list(int col, int16_t* index) {
  zBitVecX* bits = tone_bits();
  for (unsigned i = 0; i < TONE_COUNT; ++i) bits->set(i);
  // Without its storage the set would allow nothing; no set allows all.
  zBitVec* allowed = bits->size() >= TONE_COUNT ? bits : nullptr;
  std::unique_ptr<BigMenu> list(new (std::nothrow) BigMenu(TONE_LIST_ROW, col, TONE_LIST_LINES, menu3_atr, allowed,
                                                           &tone_data, nullptr, nullptr, 0));
  // Without the list the tone stays as it was.
  if (!list) return;
  char title[] = "CTCSS";
  list->title(title);
  int now = *index >= 0 && *index < TONE_COUNT ? *index : (int)TONE_OFF;
  int r = list->select(now + 1);
  if (r >= 1 && r <= TONE_COUNT) *index = (int16_t)(r - 1);
}

}  // namespace

int Channel::edit(zEvent& ev) {
  data_edited = 1;
  tone_bits();

  const int row = channels.cursor + 13 - channels.top;
  const int cell = channels.column;
  const int col = cell >= 0 && cell <= 12 ? channels.col_pos[cell] : 0;
  disp_setattr((unsigned char)channel_atr[2]);

  const bool key = ev.type == EV_KEY;
  const bool space = key && (uint16_t)ev.code == K_SPACE;
  const bool right = ev.type == EV_MOUSE && ev.code == M_RIGHT_DOWN;
  const bool toggle = space || right;
  const int first_key = (uint16_t)ev.code;
  int result = 1;

  switch (cell) {
    case 0:
      if (toggle && channels.cursor != 0) {
        in_use = !in_use;
        if (in_use) tag_shown = 1;
      }
      break;
    case 1:
      if (toggle) {
        tag_shown = !tag_shown;
      } else if (key) {
        TagEditor ed(4, 0);
        ed.edit(row, col, tag, first_key);
        tag_shown = 1;
      }
      break;
    case 2:
      if (key) {
        Freq_editor ed(9, 0);
        result = ed.edit(row, col, &rx, first_key);
        hardware.check_rx(&rx, step);
        follow_shift(*this);
      }
      break;
    case 3:
      if (toggle) {
        tx_mode = (int16_t)(tx_mode >= TX_INHIBIT || tx_mode < 0 ? TX_OWN : tx_mode + 1);
        int was = shift;
        if (tx_mode == TX_FOLLOWS && shift == SHIFT_DUP)
          shift = SHIFT_SIMP;
        else if (tx_mode == TX_OWN && shift != SHIFT_DUP)
          shift = SHIFT_DUP;
        if (shift != was) {
          no_offset = 1;
          follow_shift(*this);
          if (shift == SHIFT_DUP) raster_for_own_tx(*this);
        }
      } else if (key) {
        if (tx_mode == TX_OWN) {
          Freq_editor ed(9, 0);
          result = ed.edit(row, col, &tx, first_key);
          tx_raster = (int16_t)hardware.check_tx(&tx);
          shift = SHIFT_DUP;
        } else {
          chirp();
        }
      }
      break;
    case 4:
      if (key || right) {
        if (tx_mode == TX_FOLLOWS && !no_offset) {
          Double_editor ed(7, 0);
          result = ed.edit(row, col, &offset, 5, first_key);
          check_offset(&offset);
          follow_shift(*this);
        } else {
          chirp();
        }
      }
      break;
    case 5:
      if (toggle) {
        if (tx_mode == TX_FOLLOWS) {
          shift = (int16_t)(shift >= SHIFT_DUP || shift < 0 ? SHIFT_SIMP : shift + 1);
          if (shift == SHIFT_DUP) tx_mode = TX_OWN;
          no_offset = shift == SHIFT_SIMP || shift == SHIFT_DUP;
          follow_shift(*this);
          if (shift == SHIFT_DUP) raster_for_own_tx(*this);
        } else {
          chirp();
        }
      }
      break;
    case 6:
      if (toggle) {
        tone_list(45, &dec);
        if (enc == TONE_OFF) enc = dec;
        set_subaudio();
      }
      break;
    case 7:
      if (toggle) {
        tone_list(50, &enc);
        set_subaudio();
      }
      break;
    case 8:
      if (toggle) scan = !scan;
      break;
    case 9:
      if (toggle) power = !power;
      break;
    case 10:
      if (toggle) step = (int16_t)(step >= 6 || step < 0 ? 0 : step + 1);
      break;
    case 11:
      if (toggle) clock_shift = !clock_shift;
      break;
    default: break;
  }

  channels.update_cursor();
  return result;
}
