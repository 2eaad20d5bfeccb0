// Quoting text from outside (a bad line of a file, a word of the command
// line) in a message for the terminal: short, and with no byte that a
// terminal would act on.
#pragma once

#include <cstddef>
#include <string>

// The longest excerpt a message quotes, in characters of the source.
constexpr size_t kExcerptChars = 60;

// text in double quotes, at most maxChars of its bytes: printable ASCII as
// it is (a backslash and a quote with a backslash before them), every other
// byte as \xNN, and "..." after the quote when text goes on.
// quote is the quote's character ('"', or '\'' as the command line's messages
// have it).
std::string QuotedExcerpt(const std::string& text, size_t maxChars = kExcerptChars, char quote = '"');
// The same without the quotes around it.
std::string EscapedExcerpt(const std::string& text, size_t maxChars = kExcerptChars, char quote = '"');
// A whole line for the terminal or the window (a message naming a path,
// a verdict): every byte outside printable ASCII as \xNN, as the excerpts
// have it, the rest as it is (quotes and backslashes too, so that an excerpt
// already in the line reads the same).
std::string EscapedLine(const std::string& text);
