#include "ui/wildcard.h"

#include "ui/utf8.h"

#include <cstddef>
#include <vector>

namespace tavrel::ui {
namespace {

std::vector<char32_t> FoldedCharacters(std::string_view text) {
    std::vector<char32_t> characters;
    characters.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        char32_t c = DecodeUtf8(text, position);
        if (c >= U'A' && c <= U'Z') {
            c += U'a' - U'A';
        }
        characters.push_back(c);
    }
    return characters;
}

} // namespace

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
    const std::vector<char32_t> text = FoldedCharacters(name);
    const std::vector<char32_t> wild = FoldedCharacters(pattern);

    // Greedy matching that returns to the last "*" on a mismatch: each "*"
    // only ever moves forward, so the work stays within length × length even
    // for patterns like "*a*a*a*b".
    std::size_t t = 0;
    std::size_t w = 0;
    std::size_t starAt = wild.size(); // none yet
    std::size_t resumeAt = 0;
    while (t < text.size()) {
        if (w < wild.size() && wild[w] == U'*') {
            starAt = w++;
            resumeAt = t;
        } else if (w < wild.size() && (wild[w] == U'?' || wild[w] == text[t])) {
            ++w;
            ++t;
        } else if (starAt != wild.size()) {
            w = starAt + 1;
            t = ++resumeAt;
        } else {
            return false;
        }
    }
    while (w < wild.size() && wild[w] == U'*') {
        ++w;
    }
    return w == wild.size();
}

} // namespace tavrel::ui
