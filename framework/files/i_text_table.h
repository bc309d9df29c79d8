// The framework's built-in texts as the file services and the SDK bridge reach them: the language library
// answers while its module lives; without it a key answers itself, as the table does for a key it lacks.
#pragma once
#include <string>

#include "engine/core/upcall.h"

namespace GameFramework {

class ITextTable {
public:
    virtual ~ITextTable() = default;
    // The framework text of key in the current language; the key itself when unknown.
    virtual std::string Text(const std::string& key) = 0;

    struct Neutral;
};

struct ITextTable::Neutral final : ITextTable {
    std::string Text(const std::string& key) override { return key; }
};

}  // namespace GameFramework
