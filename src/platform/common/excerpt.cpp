// Short, escaped quotes of outside text for the one-line messages.
#include "platform/common/excerpt.h"

namespace {

// The one escaping of outside bytes; markQuoting: a quote and a backslash
// get a backslash before them.
std::string EscapeBytes(const std::string& text, size_t maxChars, char quote, bool markQuoting)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    const size_t shown = text.size() < maxChars ? text.size() : maxChars;
    for (size_t i = 0; i < shown; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (markQuoting && (c == static_cast<unsigned char>(quote) || c == '\\')) {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    if (shown < text.size()) out += "...";
    return out;
}

}  // namespace

std::string EscapedExcerpt(const std::string& text, size_t maxChars, char quote)
{
    return EscapeBytes(text, maxChars, quote, true);
}

std::string EscapedLine(const std::string& text)
{
    return EscapeBytes(text, text.size(), '"', false);
}

std::string QuotedExcerpt(const std::string& text, size_t maxChars, char quote)
{
    std::string out = EscapedExcerpt(text, maxChars, quote);
    const bool cut = text.size() > maxChars;
    // EscapedExcerpt added three dots under this same condition; they move outside the quote, so
    // abcdef cut at 3 gives "abc"...
    if (cut) out.resize(out.size() - 3);
    return quote + out + quote + (cut ? "..." : "");
}
