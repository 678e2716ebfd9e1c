/*
 * Finds an article's start by scanning article_table linearly for the first row matching both key
 * and entry exactly.
 */
#include "content/content.hpp"

#include "content/article_table.hpp"

namespace content {

std::optional<ArticleRef> find_article(std::string_view key, std::uint16_t entry) {
    for (const ArticleTableRow& row : article_table) {
        if (row.key == key && row.entry == entry) return ArticleRef{row.unit, row.first_line};
    }
    return std::nullopt;
}

}  // namespace content
