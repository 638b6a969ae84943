#pragma once
// A table row's legend as a GoogleTest name: every character that is not a letter or a digit
// becomes '_'.

#include <cctype>
#include <string>

inline std::string LegendName(std::string legend)
{
    for (char &c : legend)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return legend;
}
