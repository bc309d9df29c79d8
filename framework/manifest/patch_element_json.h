// The JSON form of manifest entries, as the patch cache stores them: a list of objects with the members
// EName, ObfuscatorName, MD5, Size, Version, IsEncrypAB in that order, no white space, pure ASCII.
#pragma once
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/manifest/patch_element.h"

namespace GameFramework {

// A text that is not a JSON list of records; the message says where and why.
class PatchElementJsonException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Appends one record. Text members are written over their UTF-16 units: '"' and '\' escaped with a
// backslash, \b \t \n \f \r, the rest of 0x20-0x7E as they are, every other unit (controls, 0x7F and up)
// as \u with four upper-case hexadecimal digits, a character outside the basic plane as its two
// surrogates. A malformed UTF-8 piece is written as U+FFFD. A null text is written as null.
void AppendPatchElementJson(std::string& out, const PatchElement& element);
// The length AppendPatchElementJson appends when no text needs an escape (the usual case), so that a list
// of tens of thousands of records is written into memory reserved once rather than grown by doubling.
std::size_t PatchElementJsonSizeHint(const PatchElement& element);

// The length PatchElementListJson gives the records when none needs an escape.
template <class Range>
std::size_t PatchElementListJsonSizeHint(const Range& elements) {
    std::size_t size = 2;
    for (const PatchElement& element : elements) size += PatchElementJsonSizeHint(element) + 1;
    return size;
}

// "[" + the records joined by "," + "]"; "[]" for none.
template <class Range>
std::string PatchElementListJson(const Range& elements) {
    std::string out;
    out.reserve(PatchElementListJsonSizeHint(elements));
    out.push_back('[');
    bool first = true;
    for (const PatchElement& element : elements) {
        if (!first) out.push_back(',');
        first = false;
        AppendPatchElementJson(out, element);
    }
    out.push_back(']');
    return out;
}

// The records of a list in text order. No list at all (empty or white-space text, or the literal null)
// gives nullopt. Members are mapped by exact name; others are skipped, missing ones keep a new element's
// values. Throws PatchElementJsonException for anything else: malformed JSON (a byte-order mark
// included), a list item that is not an object, a text member that is neither a string nor null, a Size
// that is not an integer from 0 to 2^64-1, a Version that is not a 32-bit integer, an IsEncrypAB that is
// not true or false.
std::optional<std::vector<PatchElement>> ReadPatchElementListJson(std::string_view text);

}  // namespace GameFramework
