#include "content/article_table.hpp"
#include "content/content.hpp"

namespace content {

std::optional<ArticleRef> find_article(std::string_view key, std::uint16_t entry) {
    for (const std::string_view section : section_keys) {
        if (key != section) continue;
        for (const ArticleTableRow& row : article_table) {
            if (row.key == section && row.entry == entry) return ArticleRef{row.unit, row.first_line};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace content
