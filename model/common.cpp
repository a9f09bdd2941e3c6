/*
 * Moves the common settings by common_fields; format ORs, so clear their bits first.
 */
#include "model/common.h"
#include "model/fields.h"

void CommonParams::extract(unsigned char* image) { extract_plain_fields(*this, common_fields, image); }

void CommonParams::format(unsigned char* image) { format_plain_fields(*this, common_fields, image); }
