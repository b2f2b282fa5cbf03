// The DOS colour text page at video segment 0xB800: 80 x 25 cells of character byte + attribute
// byte, row by row, exactly as the programs wrote them there. Screens write here; the backend
// shows it.
#pragma once

#include <cstdint>

inline constexpr int screen_cols = 80;
inline constexpr int screen_rows = 25;
inline constexpr int screen_cells = screen_cols * screen_rows;

// Byte 2 * ((row - 1) * 80 + (col - 1)) is the character of (col, row), the next its attribute.
unsigned char* video_memory();

// 1-based screen coordinates; writes outside the screen are dropped, reads give 0.
void put_cell(int col, int row, unsigned char ch, unsigned char attr);
void set_cell_attr(int col, int row, unsigned char attr);
unsigned char cell_char(int col, int row);
unsigned char cell_attr(int col, int row);
