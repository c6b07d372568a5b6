// Message, input and choice boxes. Lists are vectors whose element 0 is line 1; `count` says
// how many lines are shown. Where a box takes `bottom`, its lower edge lies on row bottom - 1
// and its shadow on row bottom.
#pragma once

#include <string>
#include <vector>

void message_box(const std::string& title, const std::vector<std::string>& lines, int count,
                 int bottom);
void message_box_bottom(const std::string& title, const std::vector<std::string>& lines, int count);

void input_box(const std::string& title, const std::vector<std::string>& hints, int count,
               const std::string& prompt, std::string& text, int length, int width,
               const std::string& allowed, const std::string& exit_keys, std::string& last_key,
               int bottom);
void input_box_bottom(const std::string& title, const std::vector<std::string>& hints, int count,
                      const std::string& prompt, std::string& text, int length, int width,
                      const std::string& allowed, const std::string& exit_keys,
                      std::string& last_key);

// `choice` (out) is the item picked, from 1, or 0 after ESC. With save other than 1 the box
// stays on the screen.
void choice_box(int column, int row, int& choice, const std::string& title,
                const std::vector<std::string>& items, int count, int normal_attribute,
                int select_attribute, int save);

void show_number_too_large();
void show_no_data();
void show_insert_new_page();
void show_printing();

// Each setter stores the new value and returns the previous one.
int set_box_style(int value);
int set_box_frame_color(int value);
int set_box_text_color(int value);
int set_input_box_style(int value);
int set_input_box_frame_color(int value);
int set_input_box_color(int value);
