/*
 * Constant name tables for the two programme-type lists; each label has at most ten characters, so
 * it fits RADIO_PTY_ENTRY's eleven-character szName with its terminator.
 */
#include "protocol/radio/radio_pty_tables.h"

// Rows must stay in code order: row 10 is code 10, Pop M.
const RadioPtyName kRdsPtyNames[30] = {
    {0, u"None"},      {1, u"News"},      {2, u"Affairs"},  {3, u"Info"},      {4, u"Sport"},
    {5, u"Educate"},   {6, u"Drama"},     {7, u"Culture"},  {8, u"Science"},   {9, u"Varied"},
    {10, u"Pop M"},    {11, u"Rock M"},   {12, u"Easy M"},  {13, u"Light M"},  {14, u"Classics"},
    {15, u"Other M"},  {16, u"Weather"},  {17, u"Finance"}, {18, u"Children"}, {19, u"Social"},
    {20, u"Religion"}, {21, u"Phone In"}, {22, u"Travel"},  {23, u"Leisure"},  {24, u"Jazz"},
    {25, u"Country"},  {26, u"Nation M"}, {27, u"Oldies"},  {28, u"Folk M"},   {29, u"Document"},
};

// Here position and code differ: code 1 sits at index 3, and codes 24 to 28 have no row, so match
// on byCode.
const RadioPtyName kRbdsPtyNames[27] = {
    {0, u"None"},      {31, u"All Music"}, {30, u"All Speech"}, {1, u"News"},      {2, u"Inform"},
    {3, u"Sports"},    {4, u"Talk"},       {5, u"Rock"},        {6, u"Cls_Rock"},  {7, u"Adlt_Hit"},
    {8, u"Soft_Rck"},  {9, u"Top_40"},     {10, u"Country"},    {11, u"Oldies"},   {12, u"Soft"},
    {13, u"Nostalga"}, {14, u"Jazz"},      {15, u"Classicl"},   {16, u"R_&_B"},    {17, u"Soft_R&B"},
    {18, u"Language"}, {19, u"Rel_Musc"},  {20, u"Rel_Talk"},   {21, u"Persnlty"}, {22, u"Public"},
    {23, u"College"},  {29, u"Weather"},
};
