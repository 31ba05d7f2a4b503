#pragma once

#include <QString>

struct Services;

// The text of the "Help" message.
QString helpText();

// "Help": shows the help message with an OK button, no icon, under the
// application title.
void helpCommand(const Services& services);
