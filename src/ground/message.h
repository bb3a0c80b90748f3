// Console messages: every line the program tells its user goes to standard output behind a
// four-character prefix, "#   " for notes and "# ! " for errors, and is at most 1281 characters.
#pragma once

#include <cstddef>
#include <string_view>

/// Size of the shared message buffer: a message of at most 1281 characters and its terminator.
constexpr std::size_t message_buffer_size = 1282;
/// Longest text a writer prints behind its four-character prefix.
constexpr std::size_t message_text_limit = 1277;

/// The one buffer callers format a message into before handing it to a writer.
extern char message_buffer[message_buffer_size];

/// Prints the prefix, at most 1277 characters of the text and a line feed.
void message_write(std::string_view text, std::string_view prefix);
/// Prints a note behind "#   ".
void message_note(std::string_view text);
/// Prints an error behind "# ! ".
void message_error(std::string_view text);

/// Formats into message_buffer (cut at 1281 characters) and returns the formatted text.
std::string_view message_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Formats into message_buffer and prints the result as a note.
void message_notef(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Formats into message_buffer and prints the result as an error.
void message_errorf(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Prints a text whole on standard output, not cut (the prefix, if any, is part of the text).
/// Every control character of it (bytes 1 to 31 but tab, and 127; line feeds too) is printed as
/// "?": lines end only through console_end_line and the message writers.
void console_print(std::string_view text);
/// Ends the console line.
void console_end_line();
/// Pushes everything printed so far out to the console (before reading a reply, before exit).
void console_flush();

/// Writes the local date and time as "%1d/%1d/%1d  %02d:%02d:%02d" (month, day, year, hour,
/// minute, second); the buffer holds at least 21 characters.
void date_stamp(char* buffer, std::size_t size);
/// The date stamp of a given broken-down local time.
void date_stamp_format(const struct tm& time, char* buffer, std::size_t size);
