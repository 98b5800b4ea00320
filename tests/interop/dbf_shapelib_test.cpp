// The table layer against an independent dBASE III implementation, shapelib:
// each reads what the other wrote, field definitions, values and deletion
// marks included. shapelib strips leading and trailing blanks from the texts
// it returns and reads the width of a C field from one byte, so the shared
// cases keep C fields within 255 characters.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <string>
#include <vector>

#include "dbf/fields.h"
#include "dbf/records.h"
#include "dbf/table.h"
#include "tests/support/scratch_dir.h"

namespace {

// A field definition as shapelib reports it; the defaulted == lets whole vectors be compared.
struct FieldInfo {
  std::string name;
  char type;
  int width, decimals;
  bool operator==(const FieldInfo&) const = default;
};

std::vector<FieldInfo> peer_fields(DBFHandle dbf) {
  std::vector<FieldInfo> fields;
  for (int i = 0; i < DBFGetFieldCount(dbf); ++i) {
    // The extra zeroed byte keeps the longest name terminated.
    char name[XBASE_FLDNAME_LEN_READ + 1] = {};
    int width = 0, decimals = 0;
    DBFGetFieldInfo(dbf, i, name, &width, &decimals);
    fields.push_back({name, DBFGetNativeFieldType(dbf, i), width, decimals});
  }
  return fields;
}

struct Customer {
  int id;
  std::string userid;
  std::string email;
  std::string sum;  // as stored, right-aligned decimal text
  // The number shapelib's double reader must return for sum.
  double value;
};

// Two entries carry a byte above 0x7F so 8-bit text must pass unchanged; the third has a negative
// id and a 60-character email that fills its field exactly.
const std::vector<Customer> kCustomers = {
    {0, "bob", "bob@example.com", "9.95", 9.95},
    {1, "M\xFCller", "m\xFC@example.com", "-0.50", -0.5},
    {-42, "amy", std::string(60, 'e'), "12345.67", 12345.67},
};

TEST(DbfShapelib, ShapelibReadsOurTable) {
  ScratchDir dir;
  const std::string path = dir.file("user.dbf");
  auto table = dbf::create_table(path);
  // Names go in lower case and come back upper case from shapelib below, so the table layer stores
  // them upper-cased.
  dbf::add_field(table.get(), "id", 'N', 6, 0);
  dbf::add_field(table.get(), "userid", 'C', 20, 0);
  dbf::add_field(table.get(), "email", 'C', 60, 0);
  dbf::add_field(table.get(), "sum", 'N', 8, 2);
  // Width 255 is the largest a one-byte width can hold.
  dbf::add_field(table.get(), "note", 'C', 255, 0);
  // day is never written, so every record leaves it blank.
  dbf::add_field(table.get(), "day", 'D', 8, 0);
  dbf::alloc_buffers(table.get());
  for (const Customer& c : kCustomers) {
    // Each record is appended, filled, then stored by write_record.
    dbf::append_record(table.get());
    dbf::put_int(table.get(), "id", c.id);
    dbf::put_string(table.get(), "userid", c.userid);
    dbf::put_string(table.get(), "email", c.email);
    dbf::put_text(table.get(), "sum", c.sum);
    dbf::put_string(table.get(), "note", "note of " + c.userid);
    dbf::write_record(table.get());
  }
  // Record 1 here is the same record shapelib reports as deleted at index 1 below; it is marked
  // after all three are written.
  dbf::go_to_record(table.get(), 1);
  dbf::delete_record(table.get());
  dbf::close_table(table.get());

  DBFHandle dbf = DBFOpen(path.c_str(), "rb");
  ASSERT_NE(dbf, nullptr);
  EXPECT_EQ(peer_fields(dbf), (std::vector<FieldInfo>{{"ID", 'N', 6, 0},
                                                      {"USERID", 'C', 20, 0},
                                                      {"EMAIL", 'C', 60, 0},
                                                      {"SUM", 'N', 8, 2},
                                                      {"NOTE", 'C', 255, 0},
                                                      {"DAY", 'D', 8, 0}}));
  ASSERT_EQ(DBFGetRecordCount(dbf), 3);
  for (int i = 0; i < 3; ++i) {
    const Customer& c = kCustomers[static_cast<std::size_t>(i)];
    SCOPED_TRACE(c.userid);
    // The deleted record still reads back in full; only its mark differs.
    EXPECT_EQ(DBFIsRecordDeleted(dbf, i), i == 1);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, i, 0), c.id);
    EXPECT_STREQ(DBFReadStringAttribute(dbf, i, 1), c.userid.c_str());
    EXPECT_STREQ(DBFReadStringAttribute(dbf, i, 2), c.email.c_str());
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, i, 3), c.value);
    EXPECT_STREQ(DBFReadStringAttribute(dbf, i, 4), ("note of " + c.userid).c_str());
    // A D field never set reads as an empty string.
    EXPECT_STREQ(DBFReadStringAttribute(dbf, i, 5), "") << "a date field left blank";
  }
  DBFClose(dbf);
}

TEST(DbfShapelib, WeReadAndExtendAShapelibTable) {
  ScratchDir dir;
  const std::string path = dir.file("items.dbf");
  DBFHandle dbf = DBFCreate(path.c_str());
  ASSERT_NE(dbf, nullptr);
  EXPECT_EQ(DBFAddField(dbf, "ID", FTInteger, 6, 0), 0);
  EXPECT_EQ(DBFAddField(dbf, "USERID", FTString, 20, 0), 1);
  // FTDouble is stored as an N field, as the field check after reopening shows.
  EXPECT_EQ(DBFAddField(dbf, "PRICE", FTDouble, 8, 2), 2);
  for (int i = 0; i < 3; ++i) {
    const Customer& c = kCustomers[static_cast<std::size_t>(i)];
    DBFWriteIntegerAttribute(dbf, i, 0, c.id);
    DBFWriteStringAttribute(dbf, i, 1, c.userid.c_str());
    DBFWriteDoubleAttribute(dbf, i, 2, c.value);
  }
  DBFMarkRecordDeleted(dbf, 1, 1);
  DBFClose(dbf);

  // The layout this case is about: a one-byte terminator and an end byte.
  std::string written = read_file(path);
  // Per record: one deletion flag byte plus the three widths, 35 bytes.
  const int record_length = 1 + 6 + 20 + 8;
  // A 32-byte header, 32 bytes per field and one terminator byte give 129, which fits in the low
  // byte of the header length.
  ASSERT_EQ(static_cast<unsigned char>(written[8]), 33 + 32 * 3);
  // 129 header bytes + 3 * 35 record bytes + 1 end byte = 235.
  ASSERT_EQ(written.size(), 33u + 32 * 3 + 3 * record_length + 1);
  ASSERT_EQ(written.back(), '\x1A');

  auto table = dbf::open_table(path, dbf::kForUpdate);
  std::vector<std::string> seen;
  // The walk skips the deleted record 1, so only bob and amy are seen.
  while (dbf::on_record(table.get())) {
    seen.push_back(std::to_string(dbf::get_int(table.get(), "id")) + " " + dbf::get_string(table.get(), "userid") +
                   " " + std::to_string(dbf::get_double(table.get(), "price")));
    dbf::skip_records(table.get(), 1);
  }
  // std::to_string prints doubles with six decimals.
  EXPECT_EQ(seen, (std::vector<std::string>{"0 bob 9.950000", "-42 amy 12345.670000"}));
  // Appending to a table opened for update must leave it readable by shapelib: four records, same
  // field definitions.
  dbf::append_record(table.get());
  dbf::put_int(table.get(), "id", 7);
  dbf::put_string(table.get(), "userid", "carol");
  dbf::put_text(table.get(), "price", "0.25");
  dbf::write_record(table.get());
  dbf::close_table(table.get());

  dbf = DBFOpen(path.c_str(), "rb");
  ASSERT_NE(dbf, nullptr);
  EXPECT_EQ(peer_fields(dbf),
            (std::vector<FieldInfo>{{"ID", 'N', 6, 0}, {"USERID", 'C', 20, 0}, {"PRICE", 'N', 8, 2}}));
  ASSERT_EQ(DBFGetRecordCount(dbf), 4);
  const std::vector<std::string> userids = {"bob", "M\xFCller", "amy", "carol"};
  const std::vector<double> prices = {9.95, -0.5, 12345.67, 0.25};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(DBFIsRecordDeleted(dbf, i), i == 1);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, i, 0), i < 3 ? kCustomers[static_cast<std::size_t>(i)].id : 7);
    EXPECT_STREQ(DBFReadStringAttribute(dbf, i, 1), userids[static_cast<std::size_t>(i)].c_str());
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, i, 2), prices[static_cast<std::size_t>(i)]);
  }
  DBFClose(dbf);
}

}  // namespace
