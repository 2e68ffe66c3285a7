#include "Control/localisation/LanguageTable.h"

namespace klv {

const LanguageRow kLanguageTable[kLanguageTableRows] = {
    {u"English", 2000},   {u"Espanol", 4000}, {u"Francais", 6000}, {u"Nederland", 10000}, {u"Deutsch", 8000},
    {u"Italiano", 12000}, {u"Japanese", 0},   {u"Polski", 16000},  {u"Portugues", 18000}, {u"Dansk", 0},
};

}  // namespace klv
