/*
 * Moves the mode flags by control_fields; format ORs, so clear their bits first.
 */
#include "model/control.h"
#include "model/fields.h"

void ControlParams::extract(unsigned char* image) { extract_plain_fields(*this, control_fields, image); }

void ControlParams::format(unsigned char* image) { format_plain_fields(*this, control_fields, image); }
