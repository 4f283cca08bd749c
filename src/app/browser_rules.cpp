/*
 * Turns xdg-open's exit codes 1 to 4 into sentences for the user and gives any other code by
 * number, for example 5 as "xdg-open ended with code 5.".
 */
#include "app/browser_rules.h"

QString xdg_open_reason(int exitCode) {
    switch (exitCode) {
    case 1:
        return "xdg-open was given a wrong command line.";
    case 2:
        return "xdg-open did not find the page.";
    case 3:
        return "xdg-open found no program to show the page: please install a web browser or set "
               "one as the desktop's default.";
    case 4:
        return "The web browser could not show the page.";
    default:
        return QString("xdg-open ended with code %1.").arg(exitCode);
    }
}
