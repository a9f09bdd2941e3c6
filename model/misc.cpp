/*
 * Reads and writes the miscellaneous options through one field table, misc_fields.
 */
#include "model/misc.h"
#include "model/fields.h"

void MiscParams::extract(unsigned char* image) { extract_plain_fields(*this, misc_fields, image); }

void MiscParams::format(unsigned char* image) { format_plain_fields(*this, misc_fields, image); }
