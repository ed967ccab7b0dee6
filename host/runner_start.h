#pragma once

class AppLibrary;
class MainWindow;

// The program's start, step by step; the start-up benchmark runs the same
// steps so that it measures what the user waits for.

// Names the application (its data folder follows the names), puts Qt's own
// dialogs in French and keeps Qt Quick's shared image texture small.
void setUpApplication();

// Loads the application library from beside the program, hands it the native
// plug-ins in their fixed order and lets it fill the window. Returns 0, or
// the exit code the program stops with (a French message is on stderr).
int startApplication(AppLibrary *library, MainWindow *window);
