/*
 * Turns the status a transfer ended with into the user's text, one function for each direction.
 * Besides done and Esc, the statuses that fall to nullptr are those only the other direction's
 * transfer ends with.
 */
#include "radio/clone_text.h"

#include <cstdio>

const char* const clone_mode_lines[3] = {
    " Switch OFF, and while holding PTT Switch",
    " and LAMP Key, switch back ON. Release PTT",
    " Switch and LAMP Key, then press [SPACE].",
};

const char clone_mode_steps[] =
    "Put the radio in clone mode: Switch OFF, and while holding PTT Switch and LAMP Key,\n"
    "switch back ON. Release PTT Switch and LAMP Key.\n";

const char clone_port_gone_text[] = "the port went away\n(lead unplugged?)";

const char* clone_upload_text(const CloneResult& r) {
  switch (r.status) {
    case CLONE_COMM_ERROR: return "Communication Error";
    case CLONE_TIMEOUT_DATA: return "     Timeout 2";
    case CLONE_TIMEOUT_CHECK: return "     Timeout 4";
    case CLONE_BCC_ERROR: return "    BCC Error";
    case CLONE_PORT_GONE: return clone_port_gone_text;
    default: return nullptr;
  }
}

const char* clone_download_text(const CloneResult& r, char* buf, size_t n) {
  switch (r.status) {
    case CLONE_COMM_ERROR: return "   Communication Error  ";
    case CLONE_NO_RESPONSE: return " No response from radio ";
    // Only this case writes buf, so the text lasts no longer than buf does; a reply of 0x0F reads
    // " NACK ( 15 ) ".
    case CLONE_REFUSED: std::snprintf(buf, n, " NACK ( %d ) ", r.code); return buf;
    case CLONE_PORT_GONE: return clone_port_gone_text;
    default: return nullptr;
  }
}
