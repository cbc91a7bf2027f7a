// Text helpers the host's file readers share.
#include "host/host_text.h"

#include <cctype>

std::string host_trim(const std::string& text)
{
    size_t a = 0, b = text.size();
    while (a < b && isspace((unsigned char)text[a]))
        a++;
    while (b > a && isspace((unsigned char)text[b - 1]))
        b--;
    return text.substr(a, b - a);
}
