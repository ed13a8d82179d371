/*
 * Supplies the constant style that the shared file video bar is constructed with, and access to
 * the page instance.
 */
#include "osd/bars/disc_video_bar.h"

const FileVideoBarStyle CDiscVideoBar::kStyle = {
    kDiscVideoBarKind,
    {1355, 1012, 1082, 1314, 1088, 1091, 1323, 1097},
    1100,
    {1314, 1317, 1320},
    {1355, 1012, 1103, 1106, 1109, 1130, 1115},
    true,
    {1, 0},
    false,
};

CDiscVideoBar* CDiscVideoBar::GetInstance() {
    return PageInstance<CDiscVideoBar>();
}
