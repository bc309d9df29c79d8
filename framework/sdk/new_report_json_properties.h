// The report object of a new analytics event: its key is its class name and its body the JSON of its
// properties (own properties in declaration order, then game_name; empty values left out).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VaroSDK::NewReport::JsonProperties {

class NewReportJsonProperties {
public:
    virtual ~NewReportJsonProperties() = default;
    virtual const std::string& get_game_name() const = 0;
    virtual void set_game_name(std::string value) = 0;
    // Empties every property but game_name.
    virtual void ClearProperties() = 0;
    virtual std::string GetEventKey() const = 0;
    // "" when nothing is to be written (never "{}").
    virtual std::string ToJson() const = 0;
};

// Writes the members of one report body into the shared text builder.
class ReportJsonWriter {
public:
    explicit ReportJsonWriter(std::string& out) : out_(out) {}
    // A JSON string member; "" is left out.
    void Text(std::string_view name, const std::string& value);
    // A bare number; an absent value is left out.
    void Int(std::string_view name, const std::optional<int>& value);

private:
    void Name(std::string_view name);
    std::string& out_;
    bool any_ = false;
};

class NewReportJsonPropertiesBase : public NewReportJsonProperties {
public:
    std::string game_name;

    const std::string& get_game_name() const final { return game_name; }
    void set_game_name(std::string value) final { game_name = std::move(value); }
    void ClearProperties() final { ClearOwnProperties(); }
    std::string ToJson() const final;
    // The JSON keys in the order ToJson writes them.
    std::vector<std::string> PropertyNames() const;

protected:
    virtual void WriteOwnProperties(ReportJsonWriter& writer) const = 0;
    virtual void ClearOwnProperties() = 0;
    virtual void AppendOwnPropertyNames(std::vector<std::string>& names) const = 0;
};

// Appends text as the body of a JSON string: quotation mark, reverse solidus and control characters escaped,
// and every byte that is not part of a well-formed UTF-8 sequence replaced by U+FFFD.
void AppendJsonEscaped(std::string& out, std::string_view text);

}  // namespace VaroSDK::NewReport::JsonProperties
