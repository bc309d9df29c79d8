// The drawn index from tag matches.
#include "text_effects/drawn_index.h"

namespace GameFramework {

// Gives each character a role, then sums the roles that draw into a running count, so At needs a
// single array read. The order of the steps sets the precedence: style tags first, quad tags over
// whatever is there, white space last and only where a character is still Drawn.
void DrawnIndex::Build(const RegexInput& input,
                       const std::vector<const std::vector<RegexMatch>*>& styleMatches,
                       const std::vector<RegexMatch>& quadMatches, const Regex& space) {
    const auto n = static_cast<std::size_t>(input.length());
    roles_.assign(n, Drawn);
    auto mark = [&](const RegexGroup& g, std::uint8_t role) {
        if (!g.success) return;
        for (int k = g.index; k < g.end(); ++k)
            if (roles_[static_cast<std::size_t>(k)] == Drawn) roles_[static_cast<std::size_t>(k)] = role;
    };
    for (const auto* matches : styleMatches)
        for (const auto& m : *matches) {
            if (m.groups.size() > 1) mark(m.groups[1], Tag);
            if (m.groups.size() > 3) mark(m.groups[3], Tag);
        }
    for (const auto& m : quadMatches) {
        if (m.length() == 0) continue;
        roles_[static_cast<std::size_t>(m.index())] = QuadStart;
        for (int k = m.index() + 1; k < m.end(); ++k) roles_[static_cast<std::size_t>(k)] = Tag;
    }
    spaces_.clear();
    space.Matches(input, spaces_);
    for (const auto& m : spaces_) mark(m.groups[0], Space);

    // For "a b" the roles are Drawn, Space, Drawn and the counts 0, 1, 1, 2, so At(2) is 1: the
    // space owns no quad.
    drawnBefore_.assign(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i)
        drawnBefore_[i + 1] = drawnBefore_[i] + (roles_[i] == Drawn || roles_[i] == QuadStart ? 1 : 0);
}

int DrawnIndex::At(int index) const {
    if (index <= 0) return 0;
    if (index >= length()) return drawnBefore_.back();
    return drawnBefore_[static_cast<std::size_t>(index)];
}

}  // namespace GameFramework
