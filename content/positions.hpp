#pragma once
// Where the program writes on the stored pictures, and the marks of the pictures it relies on.
// The viewer, the menus, the content compiler (which refuses a picture that lost a mark) and the
// tests all take these positions from here, so that moving a mark is one change the compiler
// checks. Columns and rows are 1-based.
#include <string_view>

namespace positions {

struct At {
    int column;
    int row;
};

// The viewer picture: the author and title fields on rows 6-7 (26 dots from column 17, closed
// by "]" in column 43), the percentage with its "%" on row 6, "[nnn/nnn]" on row 7, and the
// window of 16 article lines from row 9, whose first row keeps two marks of the frame.
namespace viewer {
inline constexpr At author{18, 6};
inline constexpr At title{18, 7};
inline constexpr int field_dots_column = 17;
inline constexpr int field_dots = 26;
inline constexpr At percentage{54, 6};  // three cells, then the picture's "%"
inline constexpr At percent_sign{57, 6};
inline constexpr At last_line{53, 7};   // three digits after the picture's "[" in column 52
inline constexpr At line_count{57, 7};  // three digits after the picture's "/" in column 56
inline constexpr At line_numbers_open{52, 7};
inline constexpr std::string_view line_numbers_frame = "[   /   ]";  // columns 52-60
inline constexpr int window_row = 9;
inline constexpr At colon_mark{4, 9};
inline constexpr std::string_view colon_text = ":";
inline constexpr unsigned colon_colour = 0x01;
inline constexpr At corner_mark{73, 9};
inline constexpr std::string_view corner_text = "|____|";  // columns 73-78
inline constexpr unsigned corner_colour = 0x07;
// Whether a column of the window's first row shows a mark of the frame, not the article.
constexpr bool keeps_mark(int column) {
    return column == colon_mark.column ||
           (column >= corner_mark.column && column < corner_mark.column + static_cast<int>(corner_text.size()));
}
}  // namespace viewer

// The main menu's track on row 18: "[" in column 12, "]" in column 69, blank between. Letters
// come in from column 14 or 66 and go out as far as column 68 or 14; letter k of a label comes to
// rest in column 36 + k from the left (37-43), one column further right from the right.
namespace menu {
inline constexpr int track_row = 18;
inline constexpr int track_open = 12;
inline constexpr int track_first = 13;
inline constexpr int track_last = 68;
inline constexpr int track_close = 69;
inline constexpr int left_entry = 14;
inline constexpr int rest_before = 36;  // letter k rests in column rest_before + k (from the left)
inline constexpr int right_entry = 66;
}  // namespace menu

// The section list: entry rows 16-20 inside a box with sides in columns 25 and 55, the selected
// entry always on row 18, each row ".,(NN title),." over columns 27-53; the description centred
// on row 24 between "[" in column 2 and "]" in column 79.
namespace list {
inline constexpr int first_row = 16;
inline constexpr int selected_row = 18;
inline constexpr int last_row = 20;
inline constexpr int box_left = 25;
inline constexpr int box_right = 55;
inline constexpr int row_first_column = 27;
inline constexpr int row_width = 27;
inline constexpr int number_column = 30;  // the entry's two-digit number
inline constexpr int description_row = 24;
inline constexpr int description_open = 2;
inline constexpr int description_close = 79;
inline constexpr int description_first_column = 4;  // the blanks that clear it: columns 4-75
inline constexpr int description_blanks = 72;
}  // namespace list

// The intro picture's title stands on rows 6-16; the rows above and below it are blank. Row 23
// takes the extraction's caption from column 17, then the bar and its percentage, which reach
// column 64 at "100%),.".
namespace intro {
inline constexpr int title_first_row = 6;
inline constexpr int title_last_row = 16;
inline constexpr int progress_row = 23;
inline constexpr int progress_first_column = 17;
inline constexpr int progress_last_column = 64;
}  // namespace intro

}  // namespace positions
