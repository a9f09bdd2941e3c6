/*
 * Decodes and encodes the memory-recall switches, both driven by the mrecall_fields table.
 */
#include "model/mrecall.h"
#include "model/fields.h"

void MRParams::extract(unsigned char* image) { extract_plain_fields(*this, mrecall_fields, image); }

void MRParams::format(unsigned char* image) { format_plain_fields(*this, mrecall_fields, image); }
