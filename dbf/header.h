// The header and the field descriptors of a table as its file stores them
// (the layout is in table.h): read when a table is opened, written when it is
// closed, by the engine's own files only.
//
// `read_header` reads the 32-byte header at the start of the file into the
// handle's record count, header length and record length; false when the
// file is shorter. `read_field_descriptors` reads the descriptors after it
// (through add_field, with its checks) up to the terminator, which has to lie
// inside the header ("<table>: Bad header length <n>"), and ends the run with
// "<table>: Recsz couner error" when the fields do not add up to the record
// length read; "Field descr read error" when the file ends first.
// `write_field_descriptors` writes the descriptors and a terminator of two
// bytes, or of one where the header length leaves room for one only ("Field
// descr write error"); `write_header` writes the header dated today ("Header
// write error"). Their labels for a missing or closed handle: "read_struct",
// "write_struct", "write_header".
#pragma once

namespace dbf {

struct Table;

constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr int kMaxNameChars = 10;

bool read_header(Table* table);
void read_field_descriptors(Table* table);
void write_field_descriptors(Table* table);
void write_header(Table* table);

}  // namespace dbf
