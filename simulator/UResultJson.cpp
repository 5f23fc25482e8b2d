// UResultJson: the result tables written as JSON.
#include "UResultJson.h"

#include <nlohmann/json.hpp>

// Writes each result table as an object whose keys keep the order given here, since ordered_json
// is used, indented by one space per level; a null pointer skips the loop and leaves [].
std::string ResultTablesJson(const TResultPages* pages)
{
    nlohmann::ordered_json tables = nlohmann::ordered_json::array();
    if (pages)
        for (const TResultTable& table : *pages)
            tables.push_back({{"title", table.Title},
                              {"cols", table.Cols},
                              {"rows", table.Rows},
                              {"colWidth", table.ColWidth},
                              {"cells", table.Cells}});
    return tables.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}
