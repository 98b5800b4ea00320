// The payment client's error codes and their texts.
//
// Every failure of the client is a negative code of one table. Codes of 0 and
// above are the platform's own error numbers ("System Error"); -1 to -300 are
// "Unknown Internal Error"; any other code not in the table is
// "Unspecified Error". `mck_error_text` gives the long text (for the debug log
// and the initialisation message); `mck_error_short` gives the short text that
// failure replies carry, which is the long text where a code has no short one.
#pragma once

namespace shop {

constexpr int kSslUnsupported = -330;
constexpr int kUrlMalformed = -331;
constexpr int kBadHttpResponse = -332;
constexpr int kHttpRequestFailed = -333;
constexpr int kMissingHostOrPort = -334;
constexpr int kMissingMessage = -335;
constexpr int kSocketFailed = -340;
constexpr int kConnectFailed = -341;
constexpr int kUnresolvedHost = -342;
constexpr int kSetSockOptFailed = -344;
constexpr int kUnexpectedMethod = -307;
constexpr int kConfigOpenFailed = -350;
constexpr int kConfigMissing = -351;
constexpr int kConfigSyntax = -352;
constexpr int kServerRejected = -360;
constexpr int kTimedOut = -361;
constexpr int kNoMerchantKey = -380;
constexpr int kCryptoFailure = -381;
constexpr int kMacMismatch = -382;
constexpr int kNvListEmpty = -412;
constexpr int kNvPairNotFound = -413;

const char* mck_error_text(int code);
const char* mck_error_short(int code);

}  // namespace shop
