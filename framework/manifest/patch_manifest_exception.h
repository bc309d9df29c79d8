// Why a manifest text was refused: the line, the kind of fault and a message naming the field.
#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>

namespace GameFramework {

class PatchManifestException : public std::runtime_error {
public:
    enum class EKind { Format, Overflow, MissingField, DuplicateName };

    PatchManifestException(EKind kind, std::size_t line, const std::string& message)
        : std::runtime_error(message), kind_(kind), line_(line) {}

    EKind Kind() const { return kind_; }
    // 1-based; line 1 is the header.
    std::size_t Line() const { return line_; }

private:
    EKind kind_;
    std::size_t line_;
};

}  // namespace GameFramework
