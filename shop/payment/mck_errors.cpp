/*
 * Maps the payment client's numeric error codes to a long text and an optional short text.
 * Nonnegative codes and codes from -1 to -300 are answered before the table, so the table is
 * searched only for codes below -300. A code the table lacks gets a generic text. The short lookup
 * falls back to the long text when a row has no short text or the code is not listed.
 */
#include "shop/payment/mck_errors.h"

namespace shop {

namespace {

// Codes in the table are unique, so the first match find_row meets is the only one.
struct ErrorRow {
  int code;
  const char* text;
  const char* short_text;  // nullptr: the long text serves
};

// Codes run downward from -301 to -421 with gaps, such as -309 and -320 to -329. Lookup is a
// linear scan, so the row order only matters for reading.
const ErrorRow kErrors[] = {
    {-301, "Expecting HTTP POST message", nullptr},
    {-302, "No Content-length", nullptr},
    {-303, "Bad Content-length", nullptr},
    {-304, "POST message body empty", nullptr},
    {-305, "No HTTP request method specified", nullptr},
    {-306, "Expecting HTTP GET request", nullptr},
    {-307, "Unexpected HTTP request method", nullptr},
    {-308, "Unsupported browser", nullptr},
    {-310, "No price/amount specified", nullptr},
    {-311, "Invalid price/amount specified", nullptr},
    {-312, "Price/amount specified is too large", nullptr},
    {-313, "Price/amount specified is negative or zero", nullptr},
    {-314, "Currency specified is invalid", nullptr},
    {-315, "Currency specified is not accepted", nullptr},
    {-316, "No Order Id specified", nullptr},
    {-317, "Invalid Order Id specified", nullptr},
    {-318, "Cannot open/read payload", nullptr},
    {-319, "Invalid payload", nullptr},
    {-330, "SSL is unsupported for direct connect", "The MCK Direct Connection Protocol does not support SSL."},
    {-331, "URL is malformed", "URL is malformed"},
    {-332, "Invalid HTTP response",
     "Invalid response received from HTTP server:\r\n"
     "The HOST and PORT in your configuration does not seem to *BE* an HTTP server!"},
    {-333, "HTTP request failed",
     "The HTTP server has not processed your request.\r\nHere is the response status that it returned: \r\n"},
    {-334, "missing Cash Register Host or Port", nullptr},
    {-335, "missing message for CCSocketSend", nullptr},
    {-340, "system socket() failed", "Could not open socket to connect to Merchant Payment Server."},
    {-341, "system socket connect() failed",
     "Could not connect socket to the Merchant Payment Server.\r\n"
     "It may not be running or your configuration may be incorrect."},
    {-342, "Unable to resolve host name", nullptr},
    {-343, "Unix Alarm failure", "Unix Alarm failure"},
    {-344, "system setsockopt() failed", nullptr},
    {-350, "Cannot open MCK Configuration file", nullptr},
    {-351, "MCK Configuration is not initialized", nullptr},
    {-352, "MCK Configuration file has syntax errors", nullptr},
    {-353, "Invalid timeout value (<= 0)", nullptr},
    {-360, "Server rejected request", "Misconfigured server/CGI-script secret."},
    {-361, "Server request timed out", "Cash Register did not respond in a timely manner."},
    {-362, "No POP record returned for payment request", nullptr},
    {-363, "Proof-of-purchase (POP) signature error", nullptr},
    {-364, "Merchant data (MF) signature error", nullptr},
    {-365, "Problem at the Cash Register", nullptr},
    {-368, "Merchant Order(MO) signature error", nullptr},
    {-369, "Payment Instrument (CPI) signature error", nullptr},
    {-370, "Out of memory", nullptr},
    {-371, "stat() on file failed", nullptr},
    {-380, "No merchant encryption key", nullptr},
    {-381, "Failure in Cryptographic library", nullptr},
    {-382, "Message MACs are not identical", nullptr},
    {-390, "Cannot open template", nullptr},
    {-391, "Failure while reading template", nullptr},
    {-392, "Cannot open the Order Log", nullptr},
    {-393, "Order not found", nullptr},
    {-394, "Order not saved", nullptr},
    {-395, "Null pointer passed in for result parameter", nullptr},
    {-396, "Invalid parameters for function call", nullptr},
    {-397, "Cannot open Notification Log", nullptr},
    {-398, "Failed to generate a Payment Page", nullptr},
    {-399, "Unable to Log this transaction", nullptr},
    {-410, "No name specified in NV list pair", nullptr},
    {-411, "NV list is Null", nullptr},
    {-412, "NV list is empty", nullptr},
    {-413, "NV pair not found", nullptr},
    {-420, "No CyberMessage", nullptr},
    {-421, "Bad CyberMessage", nullptr},
};

// A linear scan; a gap code such as -309 gives nullptr.
const ErrorRow* find_row(int code) {
  for (const ErrorRow& row : kErrors)
    if (row.code == code) return &row;
  return nullptr;
}

// The text of a code that is not the table's own, or nullptr.
const char* text_outside_table(int code) {
  // These checks run before the table: 0 and every positive platform code, such as 10061, share
  // one text.
  if (code >= 0) return "System Error";
  // -1 to -300 lie above every table code, because the table starts at -301.
  if (code >= -300) return "Unknown Internal Error";
  return nullptr;
}

}  // namespace

const char* mck_error_text(int code) {
  if (const char* text = text_outside_table(code)) return text;
  const ErrorRow* row = find_row(code);
  // For example, -309 falls in a gap of the table and gets "Unspecified Error".
  return row ? row->text : "Unspecified Error";
}

const char* mck_error_short(int code) {
  if (const char* text = text_outside_table(code)) return text;
  const ErrorRow* row = find_row(code);
  // The fallback runs the lookup again but returns the row's long text: -370 has no short text, so
  // it gives "Out of memory".
  return row && row->short_text ? row->short_text : mck_error_text(code);
}

}  // namespace shop
