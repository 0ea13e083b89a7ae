/*
 * Holds the program's command table, with one constant ActionInfo per command giving its name,
 * caption, hint, shortcut text, subsystem tag and flags, and the main menu tree that refers to
 * those commands by name. ActionTable copies the array into a static vector once. FindAction
 * builds a name index over that vector on first use and returns pointers into it. MainMenu builds
 * the nested MenuNode tree once and keeps it. ShortcutConflicts walks the table to report shortcut
 * texts held by more than one command. Every accessor hands out data owned by function-local
 * statics, so references and pointers it returns stay valid until program exit.
 */
#include "frame/actions.h"

#include <iterator>
#include <unordered_map>
#include <utility>

namespace px {

namespace {

// Menu order first, so that walking the table reproduces the menu's order of
// first appearance; a command the menu shows twice is listed once.
constexpr ActionInfo kActions[] = {
    // ---- "Файл"
    {.name = "EditConfig", .caption = "Параметры", .subsystem = "frame"},
    {.name = "EditShredding", .caption = "Формулы шинковки", .subsystem = "frame"},
    {.name = "EditProxy", .caption = "Параметры proxy-сервера", .subsystem = "draws"},
    {.name = "ExitProgram", .caption = "Выход", .shortcut = "Alt+F4", .subsystem = "frame"},

    // ---- "Архив тиражей"
    {.name = "DrawsInfo", .caption = "Сведения о тираже", .hint = "Просмотр подробных сведений о тираже",
     .subsystem = "draws"},
    {.name = "DrawsDownload", .caption = "Загрузка", .hint = "Загрузка архива тиражей с сайта лотереи",
     .shortcut = "F3", .subsystem = "draws"},
    {.name = "AutoDownload0", .caption = "По запросу (по умолчанию)", .hint = "Спросить пользователя",
     .subsystem = "draws", .checkable = true, .radio = true},
    {.name = "AutoDownload1", .caption = "Автоматически",
     .hint = "Автоматическая загрузка тиражей при запуске программы", .subsystem = "draws", .checkable = true,
     .radio = true},
    {.name = "AutoDownload2", .caption = "Отключено", .hint = "Без автоматической загрузки при запуске программы",
     .subsystem = "draws", .checkable = true, .radio = true},
    {.name = "DrawsImport", .caption = "Импорт из CSV-файла", .hint = "Импорт списка тиражей из CSV-файла",
     .subsystem = "draws"},
    {.name = "DrawsExport", .caption = "Экспорт в CSV-файл", .hint = "Экспорт списка тиражей в CSV-файл",
     .subsystem = "draws"},
    {.name = "DrawsXlsExport", .caption = "Экспорт в Microsoft Excel",
     .hint = "Экспорт списка тиражей в Microsoft Excel", .subsystem = "draws"},
    {.name = "DrawsAdd", .caption = "Добавить", .hint = "Добавить данные тиража вручную", .subsystem = "draws"},
    {.name = "DrawsEdit", .caption = "Изменить", .hint = "Изменить данные тиража вручную", .subsystem = "draws"},
    {.name = "DrawsDel", .caption = "Удалить", .hint = "Удалить выделенные тиражи из списка", .subsystem = "draws"},
    {.name = "DrawsSorted", .caption = "Упорядочить MIN->MAX",
     .hint = "Упорядочить числа внутри тиража от меньшего к большему", .subsystem = "draws", .checkable = true},

    // ---- "Комбинации"
    {.name = "CombsInfo", .caption = "Сведения о комбинации", .hint = "Просмотр подробных сведений о комбинации",
     .subsystem = "combs"},
    {.name = "CombsCheckNums", .caption = "Количество уникальных номеров",
     .hint = "Подсчет количества уникальных номеров, которые содержатся в текущем списке комбинаций",
     .subsystem = "combs"},
    {.name = "CombsFindInDraws", .caption = "Проверить по архиву тиражей",
     .hint = "Проверка комбинации по списку тиражей", .shortcut = "Ctrl+F", .subsystem = "combs"},
    {.name = "CombsGen", .caption = "Генерировать", .hint = "Перегенерировать список комбинаций", .shortcut = "F2",
     .subsystem = "combs"},
    {.name = "CombsDelExists", .caption = "Исключить тиражи",
     .hint = "Удалить N последних тиражей из списка комбинаций", .shortcut = "Ctrl+E", .subsystem = "combs"},
    {.name = "CombsDelSelected", .caption = "Удалить выделенные", .hint = "Удалить выделенные комбинации из списка",
     .shortcut = "Ctrl+Del", .subsystem = "combs"},
    {.name = "CombsCopy", .caption = "Копировать в буфер",
     .hint = "Копировать выделенные комбинации в буфер обмена", .shortcut = "Ctrl+C", .subsystem = "combs"},
    {.name = "CombsPaste", .caption = "Вставить из буфера", .hint = "Вставить комбинации из буфера обмена",
     .shortcut = "Ctrl+V", .subsystem = "combs"},
    {.name = "CombsSelectAll", .caption = "Выделить все", .hint = "Выделить все комбинации", .shortcut = "Ctrl+A",
     .subsystem = "combs"},
    {.name = "CombsOpen", .caption = "Открыть", .hint = "Загрузить список комбинаций из файла",
     .shortcut = "Ctrl+O", .subsystem = "combs"},
    {.name = "CombsSave", .caption = "Сохранить", .hint = "Сохранить список комбинаций в файле",
     .shortcut = "Ctrl+S", .subsystem = "combs"},
    {.name = "CombsUndo", .caption = "Отменить", .hint = "Отменить последнее действие", .shortcut = "Ctrl+Z",
     .subsystem = "combs"},
    {.name = "CombsXlsExport", .caption = "Экспорт в Microsoft Excel",
     .hint = "Экспорт списка комбинаций в Microsoft Excel", .subsystem = "combs"},

    // ---- "Статистика"
    {.name = "FiltersManager", .caption = "Избранные статистики",
     .hint = "Настройка списка избранных видов статистики (фильтров)", .shortcut = "F7", .subsystem = "stats"},
    {.name = "FiltersReset", .caption = "Все доступные статистики",
     .hint = "Отображать все доступные виды статистики (фильтры)", .shortcut = "Ctrl+F7", .subsystem = "stats"},
    {.name = "FiltersInfo", .caption = "Описание статистики",
     .hint = "Сведения о выбранном методе расчета статистики", .subsystem = "stats"},
    {.name = "DrawsStatExportToExcel", .caption = "Экспорт статистики в Microsoft Excel",
     .hint = "Экспорт данных статистики в Microsoft Excel", .subsystem = "stats"},
    {.name = "AnalyzeRepeats", .caption = "Количество повторов в зависимости от тиража", .subsystem = "views"},
    {.name = "TotalSumCombs", .caption = "Распределение сумм тиражей и всех возможных комбинаций",
     .hint = "Распределение сумм всех возможных комбинаций и архива тиражей одновременно", .subsystem = "views"},

    // ---- "Ставки"
    {.name = "StakeAdd", .caption = "Сделать ставку", .shortcut = "F4", .subsystem = "stakes"},
    {.name = "StakeAddRandom", .caption = "Сделать случайную ставку", .shortcut = "Ctrl+F4", .subsystem = "stakes"},
    {.name = "StakeAddSelected", .caption = "Сделать ставки для выделенных комбинаций", .shortcut = "Alt+F4",
     .subsystem = "stakes"},
    {.name = "StakeAddAll", .caption = "Сделать ставки для всех комбинаций", .shortcut = "Ctrl+Alt+F4",
     .subsystem = "stakes"},
    // The leading "C" of these two captions is Latin on purpose.
    {.name = "SystemStakeFilter", .caption = "Cистемная игра по списку комбинаций",
     .hint = "Системная игра только по комбинациям, которые есть и в системе и в списке комбинаций",
     .shortcut = "Alt+J", .subsystem = "systems"},
    {.name = "SystemStakeAll", .caption = "Cистемная игра по списку системы",
     .hint = "Системная игра по всем комбинациям выбранной системы (даже если их нет в списке комбинаций)",
     .shortcut = "Ctrl+Alt+J", .subsystem = "systems"},
    {.name = "StakeDel", .caption = "Удалить ставку", .shortcut = "Ctrl+Del", .subsystem = "stakes"},
    {.name = "StakeFilter", .caption = "Удалить по условию", .shortcut = "Alt+D", .subsystem = "stakes"},
    {.name = "StakeClear", .caption = "Удалить все ставки", .shortcut = "Ctrl+Shift+Del", .subsystem = "stakes"},
    {.name = "StakesGraphDraws", .caption = "Суммарный профит по тиражам",
     .hint = "График суммарного профита ставок по тиражам", .shortcut = "F6", .subsystem = "ratings"},
    {.name = "StakesXlsExport", .caption = "Экспорт ставок в Microsoft Excel", .subsystem = "stakes"},
    {.name = "StakesCheckManual", .caption = "Проверить ставки", .shortcut = "Ctrl+F5", .subsystem = "stakes"},
    {.name = "LogStakes", .caption = "Журналы ставок", .subsystem = "stakes", .checkable = true},
    {.name = "LogStakesDelete", .caption = "Удалить журналы ставок", .subsystem = "stakes"},
    {.name = "StakesScroll", .caption = "Прокручивать список при добавлении", .subsystem = "stakes",
     .checkable = true},
    {.name = "StakesCheckLine", .caption = "Проверять ставки после каждой строки сценария", .subsystem = "stakes",
     .checkable = true},

    // ---- "Рейтинг"
    {.name = "StakesGraphOverlap", .caption = "График совпадений ставок",
     .hint = "График количества совпадений для всех ставок по тиражам", .shortcut = "Ctrl+F6",
     .subsystem = "ratings"},
    {.name = "StakesGraphProfits", .caption = "График профита ставок",
     .hint = "График профита для всех ставок по тиражам", .shortcut = "Alt+F6", .subsystem = "ratings"},
    {.name = "RatingsGraphOverlap", .caption = "Количество совпадений",
     .hint = "График количества совпадений для выделенных строк рейтинга", .subsystem = "ratings"},
    {.name = "RatingsEffMode0", .caption = "Ожидаемые значения совпадений", .subsystem = "ratings",
     .checkable = true, .radio = true},
    {.name = "RatingsEffMode1", .caption = "Абсолютные значения эффективности", .subsystem = "ratings",
     .checkable = true, .radio = true},
    {.name = "RatingsEffMode2", .caption = "Относительные значения эффективности", .subsystem = "ratings",
     .checkable = true, .radio = true},
    {.name = "RatingsRefresh", .caption = "Обновить рейтинг", .shortcut = "F5", .subsystem = "ratings"},
    {.name = "RatingsToScript", .caption = "Добавить в сценарий", .subsystem = "ratings"},
    {.name = "RatingsExport", .caption = "Экспорт рейтинга в CSV-файл", .subsystem = "ratings"},
    {.name = "RatingsXlsExport", .caption = "Экспорт рейтинга в Microsoft Excel", .subsystem = "ratings"},

    // ---- "Регуляры"
    {.name = "TablesAdd", .caption = "Добавить регулярную ставку", .hint = "Добавить регулярную табличную ставку",
     .subsystem = "tables"},
    {.name = "TablesDel", .caption = "Удалить регулярную ставку",
     .hint = "Удалить выделенные регулярные табличные ставки", .subsystem = "tables"},
    {.name = "TablesStakeAdd", .caption = "Сделать ставку по регуляру",
     .hint = "Создать ставку по выделенному регуляру", .subsystem = "tables"},
    {.name = "TablesStakeTest", .caption = "Тест регуляров", .hint = "Тестирование регулярных ставок",
     .subsystem = "tables"},

    // ---- "Системы"
    {.name = "SystemsOn", .caption = "Системная игра", .hint = "Включить или выключить список систем",
     .shortcut = "Ctrl+J", .subsystem = "systems", .checkable = true},
    {.name = "SystemsDownload", .caption = "Загрузить", .hint = "Загрузить выделенные системы",
     .subsystem = "systems"},
    {.name = "SystemsRefresh", .caption = "Обновить", .hint = "Перезагрузить список с сервера",
     .subsystem = "systems"},
    {.name = "SystemsAdd", .caption = "Добавить", .hint = "Добавить свою систему в список", .subsystem = "systems"},
    {.name = "SystemsProp", .caption = "Свойства", .hint = "Просмотр / редактирование свойств системы",
     .subsystem = "systems"},
    {.name = "SystemsDel", .caption = "Удалить", .hint = "Удалить свои системы из списка", .subsystem = "systems"},
    {.name = "SystemsBuild", .caption = "Построить систему...",
     .hint = "Построить колесо с гарантией: поиск наименьшего числа комбинаций", .subsystem = "systems",
     .invented = true},
    {.name = "SystemsIdentity", .caption = "Пользователь каталога...",
     .hint = "Имя и адрес электронной почты, под которыми Вы публикуете свои системы", .subsystem = "systems",
     .invented = true},

    // ---- "Сценарий"
    {.name = "ScriptOpen", .caption = "Открыть", .shortcut = "Ctrl+J", .subsystem = "script"},
    {.name = "ScriptSave", .caption = "Сохранить", .shortcut = "Ctrl+I", .subsystem = "script"},
    // The online catalogue has no fixed wording; these texts are ours.
    {.name = "ScriptLibrary", .caption = "Панель online-каталога сценариев",
     .hint = "Скрыть / показать панель online-каталога сценариев", .subsystem = "online", .checkable = true,
     .invented = true, .later = "library"},
    {.name = "ScriptLibraryDownload", .caption = "Загрузить сценарий",
     .hint = "Загрузить выделенный сценарий из online-каталога", .subsystem = "online", .invented = true, .later = "library"},
    {.name = "ScriptLibraryView", .caption = "Просмотр сценария",
     .hint = "Просмотр выделенного сценария из online-каталога", .subsystem = "online", .invented = true, .later = "library"},
    {.name = "ScriptLibraryUpload", .caption = "Опубликовать сценарий",
     .hint = "Опубликовать текущий сценарий в online-каталоге", .subsystem = "online", .invented = true, .later = "library"},
    {.name = "ScriptLibraryReplace", .caption = "Заменить сценарий",
     .hint = "Заменить свой сценарий в online-каталоге текущим сценарием", .subsystem = "online",
     .invented = true, .later = "library"},
    {.name = "ScriptLibraryDelete", .caption = "Удалить сценарий",
     .hint = "Удалить свой сценарий из online-каталога", .subsystem = "online", .invented = true, .later = "library"},
    {.name = "ScriptLibraryRate1", .caption = "1 - очень плохо",
     .hint = "Поставить выделенному сценарию оценку 1", .subsystem = "online", .invented = true, .later = "library"},
    {.name = "ScriptLibraryRate2", .caption = "2 - плохо", .hint = "Поставить выделенному сценарию оценку 2",
     .subsystem = "online", .invented = true, .later = "library"},
    {.name = "ScriptLibraryRate3", .caption = "3 - удовлетворительно",
     .hint = "Поставить выделенному сценарию оценку 3", .subsystem = "online", .invented = true, .later = "library"},
    {.name = "ScriptLibraryRate4", .caption = "4 - хорошо", .hint = "Поставить выделенному сценарию оценку 4",
     .subsystem = "online", .invented = true, .later = "library"},
    {.name = "ScriptLibraryRate5", .caption = "5 - отлично", .hint = "Поставить выделенному сценарию оценку 5",
     .subsystem = "online", .invented = true, .later = "library"},
    {.name = "ScriptLibraryHide", .caption = "Скрыть сценарий",
     .hint = "Больше не показывать выделенный сценарий в списке", .subsystem = "online", .invented = true, .later = "library"},
    {.name = "ScriptLibraryRate0", .caption = "Отменить оценку",
     .hint = "Отменить свою оценку выделенного сценария", .subsystem = "online", .invented = true, .later = "library"},
    {.name = "ScriptLibraryRates", .caption = "Оценки сценария", .hint = "Просмотр оценок выделенного сценария",
     .subsystem = "online", .invented = true, .later = "library"},
    {.name = "ScriptLibraryRefresh", .caption = "Обновить список",
     .hint = "Перезагрузить список сценариев с сервера", .subsystem = "online", .invented = true, .later = "library"},
    {.name = "ScriptAdd", .caption = "Добавить фильтры", .shortcut = "Ctrl+Ins", .subsystem = "script"},
    {.name = "ScriptEmpty", .caption = "Добавить разделитель", .shortcut = "Ctrl+Alt+Ins", .subsystem = "script"},
    {.name = "ScriptLoad", .caption = "Добавить сценарий", .subsystem = "script"},
    {.name = "ScriptClone", .caption = "Клонировать", .shortcut = "Ctrl+K", .subsystem = "script"},
    {.name = "ScriptEdit", .caption = "Изменить", .shortcut = "Ctrl+Enter", .subsystem = "script"},
    {.name = "ScriptDel", .caption = "Удалить", .shortcut = "Ctrl+Del", .subsystem = "script"},
    {.name = "ScriptClr", .caption = "Удалить все", .subsystem = "script"},
    {.name = "ScriptUp", .caption = "Переместить вверх", .shortcut = "Ctrl+Up", .subsystem = "script"},
    {.name = "ScriptDown", .caption = "Переместить вниз", .shortcut = "Ctrl+Down", .subsystem = "script"},
    {.name = "ScriptRun", .caption = "Прогноз", .hint = "Выполнить сценарий для текущего тиража и смещения",
     .shortcut = "F10", .subsystem = "script"},
    {.name = "ScriptTest", .caption = "Тест",
     .hint = "Тестирование сценария на основе результатов предыдуших тиражей", .shortcut = "Ctrl+F10",
     .subsystem = "script"},
    {.name = "ScriptStop", .caption = "Стоп", .hint = "Остановить выполнение сценария", .shortcut = "Ctrl+X",
     .subsystem = "script"},
    {.name = "ScenarioEvaluate", .caption = "Оценка сценария...",
     .hint = "Тест сценария без записи данных и сравнение каждой строки со случайными ставками той же стоимости",
     .subsystem = "script", .invented = true},
    {.name = "LogToggle", .caption = "Журнал выполнения сценария",
     .hint = "Создание подробного журнала выполнения сценария для анализа его работы", .subsystem = "script",
     .checkable = true},
    {.name = "LogsDelete", .caption = "Удалить журналы выполнения сценариев",
     .hint = "Удалить файлы журналов выполнения сценария", .subsystem = "script"},

    // ---- "Вид"
    {.name = "TabGraps", .caption = "Вкладка \"Графики\"", .hint = "Скрыть / показать вкладку \"Графики\"",
     .subsystem = "views", .checkable = true},
    {.name = "TabCard", .caption = "Вкладка \"Карта\"", .hint = "Скрыть / показать вкладку \"Карта тиражей\"",
     .subsystem = "views", .checkable = true},
    {.name = "TabLayout", .caption = "Вкладка \"Схема\"",
     .hint = "Скрыть / показать вкладку \"Схема выпадения номеров\"", .subsystem = "views", .checkable = true},
    {.name = "TabWeek", .caption = "Вкладка \"Неделя\"", .hint = "Скрыть / показать вкладку \"Неделя\"",
     .subsystem = "views", .checkable = true},
    {.name = "TabTables", .caption = "Вкладка \"Регуляры\"",
     .hint = "Скрыть / показать вкладку \"Регулярные ставки\"", .subsystem = "tables", .checkable = true},
    {.name = "ViewColorDraws", .caption = "Выделять каналы в списке тиражей", .subsystem = "draws",
     .checkable = true},
    // Worded after its siblings for the draws list and the card.
    {.name = "ViewColorCombs", .caption = "Выделять каналы в списке комбинаций",
     .hint = "Выделять цветами каналы в списке комбинаций", .subsystem = "combs", .checkable = true,
     .invented = true},
    {.name = "ViewColorCard", .caption = "Выделять каналы в карте тиражей",
     .hint = "Выделять цветами каналы в карте тиражей", .subsystem = "views", .checkable = true},
    {.name = "ViewColorCardSequences", .caption = "Выделять последовательности в карте тиражей",
     .hint = "Выделять цветами последовательности в карте тиражей", .subsystem = "views", .checkable = true},
    {.name = "ViewShemaGradient", .caption = "Градиентная раскраска схемы",
     .hint = "Градиентная раскраска схемы выпадения номеров", .subsystem = "views", .checkable = true},

    // ---- "Справка"
    {.name = "GetHelp", .caption = "Справка", .shortcut = "F1", .subsystem = "frame"},
    {.name = "About", .caption = "О программе", .subsystem = "frame"},
    {.name = "AutoSelfUpdate", .caption = "Автоматическое обновление", .subsystem = "frame", .checkable = true},
    {.name = "CheckUpdate", .caption = "Поиск обновлений", .subsystem = "frame"},
    {.name = "OpenLotoSite", .caption = "Сайт лотереи", .subsystem = "frame"},
    // The maker's web pages have no fixed wording; these texts are ours.
    {.name = "urlMainSite", .caption = "Сайт программы", .hint = "Открыть сайт программы в браузере",
     .subsystem = "frame", .invented = true},
    {.name = "urlBlog", .caption = "Блог", .hint = "Открыть блог в браузере", .subsystem = "frame",
     .invented = true},
    {.name = "urlYT", .caption = "Канал на YouTube", .hint = "Открыть канал на YouTube в браузере",
     .subsystem = "frame", .invented = true},
    {.name = "urlAuthText", .caption = "Статьи автора", .hint = "Открыть статьи автора в браузере",
     .subsystem = "frame", .invented = true},
    {.name = "urlVK", .caption = "Группа ВКонтакте", .hint = "Открыть группу ВКонтакте в браузере",
     .subsystem = "frame", .invented = true},
    {.name = "urlOK", .caption = "Группа в Одноклассниках", .hint = "Открыть группу в Одноклассниках в браузере",
     .subsystem = "frame", .invented = true},
    {.name = "urlAuthSite", .caption = "Сайт автора", .hint = "Открыть сайт автора в браузере",
     .subsystem = "frame", .invented = true},
    {.name = "urlTG", .caption = "Канал в Telegram", .hint = "Открыть канал в Telegram в браузере",
     .subsystem = "frame", .invented = true},

    // ---- page commands outside the menu: statistics, graphs, card, layout, week
    {.name = "DrawsStatCalc", .caption = "Обновить", .hint = "Пересчитать статистику по выбранным параметрам",
     .subsystem = "stats"},
    {.name = "DrawsStatePrefetchsEnabled", .caption = "Использовать сравнение с полным набором комбинаций",
     .hint = "Использовать режим сравнения статистики с распределением по полному набору комбинаций",
     .subsystem = "stats", .checkable = true},
    {.name = "DrawsStatShowTotalLine", .caption = "График идеального распределения",
     .hint = "Пропорциональный график распределения значений по всем возможным комбинациям лотереи",
     .subsystem = "stats", .checkable = true},
    {.name = "StatFilter_Include", .caption = "Оставить выделенные",
     .hint = "В списке комбинаций оставить комбинации с выделенными характеристиками", .shortcut = "F7",
     .subsystem = "stats"},
    {.name = "StatFilter_Exclude", .caption = "Удалить выделенные",
     .hint = "Из списка комбинаций удалить комбинации с выделенными характеристиками", .shortcut = "Ctrl+F7",
     .subsystem = "stats"},
    {.name = "DrawsGraphDraw", .caption = "Обновить", .hint = "Построить графики по выбранным параметрам",
     .subsystem = "views"},
    // The remove hints of the card, layout and week carry two blanks before
    // the last word; that is their wording.
    {.name = "CardFilter_Include", .caption = "Оставить выделенные",
     .hint = "В списке комбинаций оставить комбинации с выделенными значениями", .subsystem = "views"},
    {.name = "CardFilter_Exclude", .caption = "Удалить выделенные",
     .hint = "Из списка комбинаций удалить комбинации с выделенными  значениями", .subsystem = "views"},
    {.name = "CardXlsExport", .caption = "Экспорт карты тиражей в Microsoft Excel", .subsystem = "views"},
    {.name = "LayoutCalc", .caption = "Обновить", .hint = "Пересчитать схему", .subsystem = "views"},
    {.name = "LayoutFilter_Include", .caption = "Оставить выделенные",
     .hint = "В списке комбинаций оставить комбинации с выделенными значениями", .subsystem = "views"},
    {.name = "LayoutFilter_Exclude", .caption = "Удалить выделенные",
     .hint = "Из списка комбинаций удалить комбинации с выделенными  значениями", .subsystem = "views"},
    {.name = "LayoutXlsExport", .caption = "Экспорт схемы в Microsoft Excel", .subsystem = "views"},
    {.name = "LayoutCmpCalc", .caption = "Обновить", .hint = "Пересчитать таблицы сравнения", .subsystem = "views"},
    {.name = "WeekStatCalc", .caption = "Обновить", .hint = "Пересчитать статистику по выбранным параметрам",
     .subsystem = "views"},
    {.name = "WeekFilter_Include", .caption = "Оставить выделенные",
     .hint = "В списке комбинаций оставить комбинации с выделенными значениями", .subsystem = "views"},
    {.name = "WeekFilter_Exclude", .caption = "Удалить выделенные",
     .hint = "Из списка комбинаций удалить комбинации с выделенными  значениями", .subsystem = "views"},
    {.name = "ViewWeekChartMode", .caption = "График по дням недели",
     .hint = "Режим графика на вкладке \"дни недели\"", .subsystem = "views", .checkable = true},
    {.name = "ViewWeekChartType", .caption = "График / диаграмма", .hint = "Вид графика на вкладке \"Дни недели\"",
     .subsystem = "views", .checkable = true},
};

// Builds a command leaf that carries only the action name. Its caption and hint slots are null and
// its child list is empty, unlike the three-argument form below, which fills both text slots.
MenuNode Item(const char* action) { return {MenuNode::Action, action, nullptr, {}, nullptr}; }

// Builds a command leaf that carries its own caption and hint next to the action name. BuildMenu
// uses it once, to place SystemsOn a second time under the "Вид" menu with tab wording instead of
// the wording of its table entry.
MenuNode Item(const char* action, const char* caption, const char* hint) {
  // The aggregate order is kind, name, caption, children, hint, so the hint goes after the empty
  // child list even though it is the last parameter. Swapping the arguments here would put the
  // hint text into the caption slot without any compile error.
  return {MenuNode::Action, action, caption, {}, hint};
}

// A separator holds no name, no texts and no children; only its kind tells it apart from the other
// nodes.
MenuNode Line() { return {MenuNode::Separator, nullptr, nullptr, {}, nullptr}; }

// Builds a submenu node whose title sits in the same slot that Item uses for the action name. That
// slot therefore names a command only when the node's kind is Action, and code that walks the tree
// has to check the kind before looking the slot up with FindAction.
MenuNode Sub(const char* title, std::vector<MenuNode> items) {
  // The child vector is moved into the node, so the nested brace lists in BuildMenu are built once
  // and not copied again on the way up the tree.
  return {MenuNode::Submenu, title, nullptr, std::move(items), nullptr};
}

// Assembles the whole menu bar as eleven top-level submenus, with nesting three levels deep at
// "Сценарий", then "Online-каталог сценариев", then "Оценить". The first submenu holds one node of
// kind Languages with no name or texts. The caller fills that slot on its own terms. Two commands
// appear twice: StakesCheckLine under both "Ставки" and "Сценарий", and SystemsOn under "Системы"
// and again under "Вид" with its own texts. The page commands at the end of kActions have no menu
// item at all. Nothing here checks that a name passed to Item exists in kActions, and FindAction
// returns null for one that does not.
std::vector<MenuNode> BuildMenu() {
  // The tree is returned by value. MainMenu is its only caller here and keeps the result in a
  // static, so this construction runs once per process.
  return {
      Sub("Файл",
          {
              Sub("Язык интерфейса", {MenuNode{MenuNode::Languages, nullptr, nullptr, {}, nullptr}}),
              Line(),
              Item("EditConfig"), Item("EditShredding"), Item("EditProxy"),
              Line(),
              Item("ExitProgram"),
          }),
      Sub("Архив тиражей",
          {
              Item("DrawsInfo"),
              Line(),
              Item("DrawsDownload"),
              Sub("Автозагрузка при запуске программы",
                  {Item("AutoDownload0"), Item("AutoDownload1"), Item("AutoDownload2")}),
              Line(),
              Item("DrawsImport"), Item("DrawsExport"), Item("DrawsXlsExport"),
              Line(),
              Item("DrawsAdd"), Item("DrawsEdit"), Item("DrawsDel"),
              Line(),
              Item("DrawsSorted"),
          }),
      Sub("Комбинации",
          {
              Item("CombsInfo"), Item("CombsCheckNums"), Item("CombsFindInDraws"),
              Line(),
              Item("CombsGen"), Item("CombsDelExists"), Item("CombsDelSelected"),
              Line(),
              Item("CombsCopy"), Item("CombsPaste"), Item("CombsSelectAll"),
              Line(),
              Item("CombsOpen"), Item("CombsSave"),
              Line(),
              Item("CombsUndo"),
              Line(),
              Item("CombsXlsExport"),
          }),
      Sub("Статистика",
          {
              Item("FiltersManager"), Item("FiltersReset"), Item("FiltersInfo"),
              Line(),
              Item("DrawsStatExportToExcel"),
              Line(),
              Item("AnalyzeRepeats"), Item("TotalSumCombs"),
          }),
      Sub("Ставки",
          {
              Item("StakeAdd"), Item("StakeAddRandom"), Item("StakeAddSelected"), Item("StakeAddAll"),
              Item("SystemStakeFilter"), Item("SystemStakeAll"),
              Line(),
              Item("StakeDel"), Item("StakeFilter"), Item("StakeClear"),
              Line(),
              Item("StakesGraphDraws"),
              Line(),
              Item("StakesXlsExport"),
              Line(),
              Item("StakesCheckManual"),
              Line(),
              Item("LogStakes"), Item("LogStakesDelete"), Item("StakesScroll"), Item("StakesCheckLine"),
          }),
      Sub("Рейтинг",
          {
              Item("StakesGraphOverlap"), Item("StakesGraphProfits"), Item("RatingsGraphOverlap"),
              Sub("Эффективность (столбцы E0..n)",
                  {Item("RatingsEffMode0"), Item("RatingsEffMode1"), Item("RatingsEffMode2")}),
              Line(),
              Item("RatingsRefresh"),
              Line(),
              Item("RatingsToScript"),
              Line(),
              Item("RatingsExport"), Item("RatingsXlsExport"),
          }),
      Sub("Регуляры",
          {
              Item("TablesAdd"), Item("TablesDel"),
              Line(),
              Item("TablesStakeAdd"), Item("TablesStakeTest"),
          }),
      Sub("Системы",
          {
              Item("SystemsOn"),
              Line(),
              Item("SystemsDownload"),
              Line(),
              Item("SystemsRefresh"),
              Line(),
              Item("SystemsAdd"), Item("SystemsProp"), Item("SystemsDel"),
              Line(),
              Item("SystemsBuild"),
              Line(),
              Item("SystemsIdentity"),
          }),
      Sub("Сценарий",
          {
              Item("ScriptOpen"), Item("ScriptSave"),
              Line(),
              Sub("Online-каталог сценариев",
                  {
                      Item("ScriptLibrary"), Item("ScriptLibraryDownload"), Item("ScriptLibraryView"),
                      Item("ScriptLibraryUpload"), Item("ScriptLibraryReplace"), Item("ScriptLibraryDelete"),
                      Sub("Оценить",
                          {Item("ScriptLibraryRate1"), Item("ScriptLibraryRate2"), Item("ScriptLibraryRate3"),
                           Item("ScriptLibraryRate4"), Item("ScriptLibraryRate5"), Item("ScriptLibraryHide"),
                           Item("ScriptLibraryRate0")}),
                      Item("ScriptLibraryRates"), Item("ScriptLibraryRefresh"),
                  }),
              Line(),
              Item("ScriptAdd"), Item("ScriptEmpty"), Item("ScriptLoad"), Item("ScriptClone"), Item("ScriptEdit"),
              Item("ScriptDel"), Item("ScriptClr"),
              Line(),
              Item("ScriptUp"), Item("ScriptDown"),
              Line(),
              Item("ScriptRun"), Item("ScriptTest"), Item("ScriptStop"), Item("ScenarioEvaluate"),
              Line(),
              Item("LogToggle"), Item("LogsDelete"), Item("StakesCheckLine"),
          }),
      Sub("Вид",
          {
              Item("TabGraps"), Item("TabCard"), Item("TabLayout"), Item("TabWeek"), Item("TabTables"),
              Item("SystemsOn", "Вкладка \"Системы\"", "Скрыть / показать вкладку \"Системы\""),
              Line(),
              Item("ViewColorDraws"), Item("ViewColorCombs"), Item("ViewColorCard"), Item("ViewColorCardSequences"),
              Item("ViewShemaGradient"),
          }),
      Sub("Справка",
          {
              Item("GetHelp"), Item("About"),
              Line(),
              Item("AutoSelfUpdate"), Item("CheckUpdate"),
              Line(),
              Item("OpenLotoSite"),
              Line(),
              Item("urlMainSite"), Item("urlBlog"), Item("urlYT"), Item("urlAuthText"), Item("urlVK"),
              Item("urlOK"), Item("urlAuthSite"), Item("urlTG"),
          }),
  };
}

}  // namespace

// Exposes the command table as a vector, in the array's order, which is the menu's order of first
// appearance followed by the page commands. Callers that list commands rely on that order.
const std::vector<ActionInfo>& ActionTable() {
  // The copy is made on the first call. C++ guarantees that a function-local static is initialised
  // exactly once, even if several threads race to the first call. The vector is const and never
  // resized afterwards, so the addresses of its elements stay fixed, and FindAction relies on that
  // when it stores pointers to them.
  static const std::vector<ActionInfo> table(std::begin(kActions), std::end(kActions));
  return table;
}

// Looks up a command by its exact name and returns a pointer to its entry in ActionTable's vector,
// or null when no entry has that name. The pointer stays valid for the rest of the program.
const ActionInfo* FindAction(std::string_view name) {
  // The index is built inside an immediately invoked lambda on the first call. The static then
  // holds the finished map, and later calls go straight to the lookup.
  static const auto index = [] {
    // Keys are string views over the name text held by the static table. That text is never
    // changed or freed, so the views stay valid as long as the map does.
    std::unordered_map<std::string_view, const ActionInfo*> m;
    // The loop binds each element by reference into the vector that ActionTable returns, so &a
    // points into that long-lived vector and not at a temporary copy. If two entries ever shared a
    // name, emplace would keep the first and ignore the later one, so FindAction would return the
    // earlier entry.
    for (const ActionInfo& a : ActionTable()) m.emplace(a.name, &a);
    return m;
  }();
  // Matching is exact and case-sensitive, with no trimming. The caller's string only has to live
  // for the duration of this call, because the map stores no reference to it.
  auto it = index.find(name);
  // Null is the only signal for an unknown name. An Item name missing from kActions, or a Submenu
  // title passed in by mistake, ends up here, so every caller must test the result before using
  // it.
  return it == index.end() ? nullptr : it->second;
}

// Returns the menu tree built by BuildMenu. The same vector is shared by every caller and is never
// rebuilt, so changes to kActions or BuildMenu take effect only in a new process.
const std::vector<MenuNode>& MainMenu() {
  // Function-local static initialisation runs BuildMenu once, on the first call, and guards it
  // against concurrent first calls in the same way as ActionTable.
  static const std::vector<MenuNode> menu = BuildMenu();
  return menu;
}

// Lists every shortcut text that more than one table entry claims, each listed once, in the order
// of its first holder in the table. With the table as shown, the result is Alt+F4 (ExitProgram,
// StakeAddSelected), Ctrl+Del (CombsDelSelected, StakeDel, ScriptDel), F7 and Ctrl+F7 (the
// "Статистика" menu commands and the StatFilter page commands), and Ctrl+J (SystemsOn,
// ScriptOpen).
std::vector<std::string> ShortcutConflicts() {
  // Records each shortcut the first time it is seen. The result order therefore follows the table
  // and does not depend on the iteration order of the unordered map below.
  std::vector<std::string_view> order;
  // Counts how many entries hold each shortcut text. The comparison is on the exact text, so
  // "Ctrl+Del" and "Ctrl+Shift+Del" are different keys, and so would be two spellings of the same
  // key combination.
  std::unordered_map<std::string_view, int> holders;
  // Walks the whole table on every call; unlike the other accessors, nothing is cached. Entries
  // outside the menu take part too, which is how the StatFilter page commands meet the
  // "Статистика" menu commands on F7 and Ctrl+F7.
  for (const ActionInfo& a : ActionTable()) {
    // Entries without a shortcut are skipped by testing the first character. That test reads
    // through the pointer, so each entry's shortcut must point at a string, an empty one where
    // there is no key. Such entries never reach the map, so any number of them can share the empty
    // text without being reported.
    if (*a.shortcut == '\0') continue;
    // The post-increment yields the count from before this entry, so zero marks the first holder
    // and only that one pushes the key into order. For Ctrl+Del, CombsDelSelected pushes it at
    // count 0, and StakeDel and ScriptDel raise the count to 3 without pushing it again.
    if (holders[a.shortcut]++ == 0) order.push_back(a.shortcut);
  }
  // The keys are copied into owning strings, so the result is independent of the table and of this
  // function's local map.
  std::vector<std::string> keys;
  // Every key in order was inserted into holders by the first loop, so operator[] here only reads
  // an existing count and never adds a zero entry. A count of exactly 1 means a single holder and
  // is left out.
  for (std::string_view k : order)
    if (holders[k] > 1) keys.emplace_back(k);
  // The vector is empty when no two entries share a shortcut, so a caller can treat an empty
  // result as "no duplicates".
  return keys;
}

}  // namespace px
