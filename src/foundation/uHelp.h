#pragma once

#include <QString>

// Help is a folder of HTML pages, one per context number ("1890.html") plus
// "index.html". The build puts "Stirpex.help/" beside the library; opening the
// library copies it to the common data folder, whose copy every help button opens.

/** The help folder in the common data folder (with "/"). */
QString helpFolder();

/**
 * Copies the help folder beside the library to the common data folder, page by
 * page, when a page there is missing or differs in size or modification time.
 * Returns false when nothing could be copied (no help beside the library).
 */
bool installHelpFile();

/**
 * The page that shows a context number: its own, or the index page when the
 * topic has none; empty when the help folder is missing.
 * Throws std::out_of_range for a negative context number.
 */
QString helpTopicPage(int context);

/**
 * Opens the page of a context number (helpTopicPage); nothing when the help
 * folder is missing. True when a browser took the page.
 * Throws std::out_of_range for a negative context number.
 */
bool showHelpTopic(int context);
