#pragma once
// Every command id of the program's menus, toolbars and accelerators, by name, in one list.
//
// Menus, toolbars, accelerators and the subsystems' command tables name ids from here only: no
// number appears anywhere else. To add a command, add one line X(ID_NAME, value) to the group it
// belongs to (values are those that settings and batch files know the command by; two names never
// share a value). The list gives the enum ECommandId and CommandIdName(), by which a test finds an
// id that some menu carries without a name.
#define SKM_COMMAND_IDS(X)                                                                                            \
    /* Standard commands of the frame (the values the platform gives them). */                                        \
    X(ID_FILE_OPEN, 57601)                                                                                            \
    X(ID_FILE_CLOSE, 57602)                                                                                           \
    X(ID_FILE_SAVE, 57603)                                                                                            \
    X(ID_FILE_SAVE_AS, 57604)                                                                                         \
    X(ID_FILE_PRINT, 57607)                                                                                           \
    X(ID_FILE_MRU_FILE1, 57616)                                                                                       \
    X(ID_EDIT_COPY_VIEW, 57634)                                                                                       \
    X(ID_EDIT_CUT, 57635)                                                                                             \
    X(ID_EDIT_PASTE, 57637)                                                                                           \
    X(ID_EDIT_UNDO, 57643)                                                                                            \
    X(ID_WINDOW_CASCADE, 57650)                                                                                       \
    X(ID_WINDOW_TILE, 57651)                                                                                          \
    X(ID_APP_ABOUT, 57664)                                                                                            \
    X(ID_APP_EXIT, 57665)                                                                                             \
    X(ID_HELP_FINDER, 57667)                                                                                          \
    X(ID_CONTEXT_HELP, 57669)                                                                                         \
    X(ID_HELP, 57670)                                                                                                 \
    X(ID_DEFAULT_HELP, 57671)                                                                                         \
    X(ID_NEXT_PANE, 57680)                                                                                            \
    X(ID_PREV_PANE, 57681)                                                                                            \
    X(ID_VIEW_TOOLBAR, 59392)                                                                                         \
    X(ID_VIEW_STATUS_BAR, 59393)                                                                                      \
    /* The shell: new files, open options, options, toolbars, help. */                                                \
    X(ID_NEW_USER_DEFINED, 33113)                                                                                     \
    X(ID_NEW_CLIPBOARD_CONTIGUOUS, 33278)                                                                             \
    X(ID_NEW_CLIPBOARD_SPARSE, 33749)                                                                                 \
    X(ID_NEW_FROM_AVERAGE, 33005)                                                                                     \
    X(ID_LOAD_HDR_IF_AVAILABLE, 32993)                                                                                \
    X(ID_SET_BINARY_DEFAULTS, 33019)                                                                                  \
    X(ID_OPEN_TEMPLATE, 32895)                                                                                        \
    X(ID_OPEN_FROM_FILE_DEFAULT, 32898)                                                                               \
    X(ID_GENERAL_OPTIONS, 33472)                                                                                      \
    X(ID_BATCH_CONVERT_TO_TXT, 33650)                                                                                 \
    X(ID_FILE_SAVE_ALL, 33543)                                                                                        \
    X(ID_FILE_INFO, 32772)                                                                                            \
    X(ID_VIEW_EVENT_TOOLBAR, 32916)                                                                                   \
    X(ID_HELP_TUTORIAL, 33298)                                                                                        \
    X(ID_HELP_LICENCE, 33681)                                                                                         \
    /* Recording and stimulation. */                                                                                  \
    X(ID_RECORD_MICROPHONE, 33555)                                                                                    \
    X(ID_RECORD_DT_BOARD, 33568)                                                                                      \
    X(ID_RECORD_ARDUINO, 33576)                                                                                       \
    X(ID_RECORD_LOAD_CONFIG, 33574)                                                                                   \
    /* Analyse (external data). */                                                                                    \
    X(ID_EXT_3D_GRAPH, 33595)                                                                                         \
    X(ID_EXT_HISTOGRAM, 33726)                                                                                        \
    X(ID_EXT_CURVE_FIT, 33729)                                                                                        \
    X(ID_EXT_ROBUST_FIT, 33736)                                                                                       \
    X(ID_EXT_INTERPOLATE, 33767)                                                                                      \
    X(ID_EXT_MOVING_LINE_CHART, 33768)                                                                                \
    X(ID_EXT_EQUATION_CALCULATOR, 33739)                                                                              \
    /* The document's File and Edit items. */                                                                         \
    X(ID_FILE_SAVE_LEGACY, 33585)                                                                                     \
    X(ID_FILE_COMMENT, 32943)                                                                                         \
    X(ID_FILE_HISTORY, 33577)                                                                                         \
    X(ID_FILE_LOAD_CONFIG, 33685)                                                                                     \
    X(ID_FILE_EXTRACT_SUBFILES, 33111)                                                                                \
    X(ID_FILE_APPEND, 33112)                                                                                          \
    X(ID_FILE_CONCAT_GAPS, 33307)                                                                                     \
    X(ID_FILE_SAVE_HEADER, 32992)                                                                                     \
    X(ID_EDIT_COPY_EVENT_CHANS, 33504)                                                                                \
    X(ID_EDIT_COPY_EVENT_CHAN_TEXT, 33534)                                                                            \
    X(ID_EDIT_PASTE_EVENT_CHANS, 33477)                                                                               \
    X(ID_EDIT_PASTE_TRACE_CONTIGUOUS, 33463)                                                                          \
    X(ID_EDIT_PASTE_TRACE_SPARSE, 33745)                                                                              \
    /* The trace view: navigation and timebase. */                                                                    \
    X(ID_NAV_COMPRESS, 32775)                                                                                         \
    X(ID_NAV_EXPAND, 32776)                                                                                           \
    X(ID_NAV_START, 32836)                                                                                            \
    X(ID_NAV_END, 33087)                                                                                              \
    X(ID_NAV_LEFT_PAGE, 32837)                                                                                        \
    X(ID_NAV_LEFT_PERCENT, 32838)                                                                                     \
    X(ID_NAV_RIGHT_PERCENT, 32839)                                                                                    \
    X(ID_NAV_RIGHT_PAGE, 32840)                                                                                       \
    X(ID_NAV_SHOW_ALL, 33015)                                                                                         \
    X(ID_NAV_ONE_TO_ONE, 32897)                                                                                       \
    X(ID_NAV_MAGNIFY_HORZ, 32980)                                                                                     \
    X(ID_NAV_SET_TIMEBASE, 33180)                                                                                     \
    X(ID_NAV_FOCUS_LEFT_EDGE, 33271)                                                                                  \
    X(ID_TIMEBASE_PER_DIVISION, 33673)                                                                                \
    X(ID_TIMEBASE_PER_VIEWPORT, 33674)                                                                                \
    X(ID_TIME_UNITS_MS, 33545)                                                                                        \
    X(ID_TIME_UNITS_SEC, 33547)                                                                                       \
    X(ID_TIME_UNITS_MIN, 33548)                                                                                       \
    X(ID_SHOW_SLIDER, 32841)                                                                                          \
    /* The trace view: jumps. */                                                                                      \
    X(ID_NAV_SELECT_EVENT_CHAN, 33282)                                                                                \
    X(ID_NAV_NEXT_EVENT, 33134)                                                                                       \
    X(ID_NAV_PREV_EVENT, 33135)                                                                                       \
    X(ID_NAV_NEXT_TAG, 33132)                                                                                         \
    X(ID_NAV_PREV_TAG, 33133)                                                                                         \
    X(ID_NAV_NEXT_LABEL, 33526)                                                                                       \
    X(ID_NAV_PREV_LABEL, 33527)                                                                                       \
    X(ID_NAV_NEXT_MARKER, 33126)                                                                                      \
    X(ID_NAV_PREV_MARKER, 33127)                                                                                      \
    X(ID_NAV_NEXT_ANNOT, 33136)                                                                                       \
    X(ID_NAV_PREV_ANNOT, 33137)                                                                                       \
    /* The trace view: traces. */                                                                                     \
    X(ID_TRACE_MOVE_DOWN, 32845)                                                                                      \
    X(ID_TRACE_MOVE_UP, 32844)                                                                                        \
    X(ID_TRACE_INCREASE_GAIN, 32842)                                                                                  \
    X(ID_TRACE_DECREASE_GAIN, 32843)                                                                                  \
    X(ID_TRACE_AUTOSCALE, 32851)                                                                                      \
    X(ID_TRACE_SAME_SCALE, 33678)                                                                                     \
    X(ID_TRACE_SELECT_AXES, 32885)                                                                                    \
    X(ID_TRACE_MAGNIFY_VERT, 33086)                                                                                   \
    /* The trace view: View > Data display area (the value falls as the area grows). */                              \
    X(ID_DATA_AREA_0, 33501)                                                                                          \
    X(ID_DATA_AREA_25, 33500)                                                                                         \
    X(ID_DATA_AREA_50, 33499)                                                                                         \
    X(ID_DATA_AREA_75, 33498)                                                                                         \
    X(ID_DATA_AREA_100, 33497)                                                                                        \
    /* The trace view: display options (dot sizes and significant figures run in order). */                          \
    X(ID_SHOW_AXES, 32808)                                                                                            \
    X(ID_SHOW_GRID, 32816)                                                                                            \
    X(ID_SHOW_EVENTS, 32853)                                                                                          \
    X(ID_SHOW_MARKERS, 32934)                                                                                         \
    X(ID_SHOW_SCALE_BARS, 33456)                                                                                      \
    X(ID_SHOW_TRACE_LABELS, 32942)                                                                                    \
    X(ID_SHOW_TRACE_IDS, 33671)                                                                                       \
    X(ID_SHOW_TRACE_ANNOTATIONS, 33128)                                                                               \
    X(ID_SHOW_EVENT_LABELS, 33002)                                                                                    \
    X(ID_SHOW_EVENT_CHAN_LABELS, 33559)                                                                               \
    X(ID_SHOW_INACTIVE_DATA, 33372)                                                                                   \
    X(ID_DOT_SIZE_MIN, 32820)                                                                                         \
    X(ID_DOT_SIZE_SMALL, 32821)                                                                                       \
    X(ID_DOT_SIZE_MEDIUM, 32822)                                                                                      \
    X(ID_DOT_SIZE_LARGE, 32823)                                                                                       \
    X(ID_ALL_DOTS, 33759)                                                                                             \
    X(ID_ALL_LINES, 33763)                                                                                            \
    X(ID_DRAW_MODE_VARIABLE, 33762)                                                                                   \
    X(ID_SIG_FIGS_DEFAULT, 33752)                                                                                     \
    X(ID_SIG_FIGS_1, 33753)                                                                                           \
    X(ID_SIG_FIGS_2, 33754)                                                                                           \
    X(ID_SIG_FIGS_3, 33755)                                                                                           \
    X(ID_SIG_FIGS_4, 33756)                                                                                           \
    X(ID_SIG_FIGS_5, 33757)                                                                                           \
    X(ID_SIG_FIGS_6, 33758)                                                                                           \
    /* The trace view: the Cursors menu. */                                                                           \
    X(ID_CURSOR_ADD_VERT, 32784)                                                                                      \
    X(ID_CURSOR_MULTI_ADD_VERT, 32792)                                                                                \
    X(ID_CURSOR_PLACE_AT_TIME, 33115)                                                                                 \
    X(ID_CURSOR_ADD_HORZ, 32786)                                                                                      \
    X(ID_CURSOR_MULTI_ADD_HORZ, 32793)                                                                                \
    X(ID_CURSOR_PLACE_AT_VALUE, 33116)                                                                                \
    X(ID_CURSOR_ADD_HORZ_RELATIVE, 33140)                                                                             \
    X(ID_CURSOR_COUPLE, 33014)                                                                                        \
    X(ID_CURSOR_DEL_VERT, 32785)                                                                                      \
    X(ID_CURSOR_DEL_HORZ, 32787)                                                                                      \
    X(ID_CURSOR_DEL_ALL_VERT, 33338)                                                                                  \
    X(ID_CURSOR_DEL_ALL_HORZ, 33340)                                                                                  \
    X(ID_CURSOR_DEL_ALL, 32788)                                                                                       \
    X(ID_CURSOR_NUMERIC_NONE, 33704)                                                                                  \
    X(ID_CURSOR_NUMERIC_IDS, 32791)                                                                                   \
    X(ID_CURSOR_NUMERIC_TIMES, 32919)                                                                                 \
    X(ID_CURSOR_NUMERIC_VALUES, 32921)                                                                                \
    X(ID_CURSOR_RESET_LABELS, 32922)                                                                                  \
    /* The trace view: exports (hi-def graphics, pictures, text, clipboard, display size, video, sound). */           \
    X(ID_WRITE_EPS_OR_SVG, 33467)                                                                                     \
    X(ID_WRITE_HPGL, 32783)                                                                                           \
    X(ID_WRITE_METAFILE, 33114)                                                                                       \
    X(ID_SAVE_VIEW_PNG, 33665)                                                                                        \
    X(ID_SAVE_VIEW_EMF, 33669)                                                                                        \
    X(ID_SAVE_VIEW_TEXT, 33668)                                                                                       \
    X(ID_COPY_VIEW_METAFILE, 32896)                                                                                   \
    X(ID_EDIT_COPY_TEXT, 32802)                                                                                       \
    X(ID_VIEW_SET_SIZE, 32809)                                                                                        \
    X(ID_WRITE_VIDEO, 32810)                                                                                          \
    X(ID_WRITE_WAV, 33007)                                                                                            \
    X(ID_SOUND_PLAY, 33104)                                                                                           \
    X(ID_SOUND_PLAY_5K, 33329)                                                                                        \
    X(ID_SOUND_PLAY_11K, 33332)                                                                                       \
    X(ID_SOUND_STOP, 33105)                                                                                           \
    /* Traces menu items of the document. */                                                                          \
    X(ID_TRACE_INFORMATION, 33581)                                                                                    \
    X(ID_LINE_WIDTH_1, 33688)                                                                                         \
    X(ID_LINE_WIDTH_2, 33689)                                                                                         \
    X(ID_LINE_WIDTH_3, 33690)                                                                                         \
    X(ID_LINE_WIDTH_4, 33691)                                                                                         \
    X(ID_LINE_WIDTH_VARIABLE, 33746)                                                                                  \
    /* Transform > Filter and the signal conditioning items. */                                                       \
    X(ID_FILTER_FIR, 32805)                                                                                           \
    X(ID_FILTER_RC, 32901)                                                                                            \
    X(ID_FILTER_NARROW_BAND, 32902)                                                                                   \
    X(ID_SMOOTH_MOVING_AVERAGE, 32860)                                                                                \
    X(ID_SMOOTH_MOVING_MEDIAN, 33636)                                                                                 \
    X(ID_SMOOTH_MOVING_PERCENTILE, 33706)                                                                             \
    X(ID_SMOOTH_GAUSSIAN, 33106)                                                                                      \
    X(ID_SMOOTH_LOWESS, 33192)                                                                                        \
    X(ID_SMOOTH_SAVITZKY_GOLAY, 33635)                                                                                \
    X(ID_FILTER_WAVELET_DENOISE, 33055)                                                                               \
    X(ID_FILTER_DEBUZZ, 32807)                                                                                        \
    X(ID_FILTER_REMOVE_LOCAL_DC, 33346)                                                                               \
    X(ID_TRANSFORM_MULTI_PROCESS, 33119)                                                                              \
    X(ID_TRANSFORM_UNITARY, 32880)                                                                                    \
    X(ID_TRANSFORM_DERIVATIVE, 32929)                                                                                 \
    X(ID_TRANSFORM_INTEGRATE, 32933)                                                                                  \
    X(ID_TRANSFORM_LOCAL_ENERGY, 33584)                                                                               \
    X(ID_NORMALIZE_MIN_MAX_0_1, 33600)                                                                                \
    X(ID_NORMALIZE_MIN_MAX_M1_1, 33605)                                                                               \
    X(ID_NORMALIZE_0_MAX_0_1, 33607)                                                                                  \
    X(ID_NORMALIZE_DELTA_F, 33601)                                                                                    \
    /* Transform: traces, events into data, timebase, episodes. */                                                    \
    X(ID_TRANSFORM_TRACE_ARITHMETIC, 33018)                                                                           \
    X(ID_TRANSFORM_NEW_TRACE, 33308)                                                                                  \
    X(ID_TRANSFORM_DELETE_TRACE, 33175)                                                                               \
    X(ID_TRANSFORM_IMPORT_TRACE, 33176)                                                                               \
    X(ID_TRANSFORM_SUBTRACT_TRACE, 33732)                                                                             \
    X(ID_TRANSFORM_AVERAGE_TRACES, 33610)                                                                             \
    X(ID_TRANSFORM_AVERAGE_TRACES_COLOUR, 33735)                                                                      \
    X(ID_TRANSFORM_ALIGN_BASELINES, 33141)                                                                            \
    X(ID_TRANSFORM_SET_VALUE_IN_EVENTS, 32909)                                                                        \
    X(ID_TRANSFORM_EVENTS_TO_DATA, 32925)                                                                             \
    X(ID_TRANSFORM_EVENT_DATA_ACTIVE, 33375)                                                                          \
    X(ID_TRANSFORM_REDUCE_FREQUENCY, 32814)                                                                           \
    X(ID_TRANSFORM_INCREASE_FREQUENCY, 32908)                                                                         \
    X(ID_TRANSFORM_CHANGE_TIMEBASE, 33634)                                                                            \
    X(ID_TRANSFORM_TIMESHIFT, 33462)                                                                                  \
    X(ID_EPISODES_MAKE_EPISODIC, 33611)                                                                               \
    X(ID_EPISODES_MAKE_NON_EPISODIC, 33613)                                                                           \
    /* Event edit: detection. */                                                                                      \
    X(ID_EVENT_THRESHOLD, 33421)                                                                                      \
    X(ID_EVENT_HILL_VALLEY, 33351)                                                                                    \
    X(ID_EVENT_RHYTHM_IN_DATA, 33424)                                                                                 \
    X(ID_EVENT_RHYTHM_IN_EVENTS, 33417)                                                                               \
    X(ID_EVENT_BURST_DETECT, 33415)                                                                                   \
    X(ID_EVENT_ACTIVITY_LEVEL, 33422)                                                                                 \
    X(ID_EVENT_OUTLIER_DETECT, 33416)                                                                                 \
    X(ID_SPIKE_DETECT_THRESHOLD, 33392)                                                                               \
    X(ID_SPIKE_DETECT_PEAK_TO_PEAK, 33412)                                                                            \
    X(ID_MARK_GAPS, 33727)                                                                                            \
    /* Event edit: insert, delete, merge, logic, filters, timing and the rest. */                                     \
    X(ID_EVENT_INSERT_MANUAL, 33582)                                                                                  \
    X(ID_EVENT_INSERT_POINT_PROCESS, 33275)                                                                           \
    X(ID_EVENT_INSERT_FROM_CURSORS, 33117)                                                                            \
    X(ID_EVENT_DELETE_ONE, 32858)                                                                                     \
    X(ID_EVENT_DELETE_GROUP, 33336)                                                                                   \
    X(ID_EVENT_DELETE_CHANNEL_LIST, 33367)                                                                            \
    X(ID_EVENT_MERGE_CHANNELS, 33021)                                                                                 \
    X(ID_EVENT_MERGE_OVERLAPPING, 33642)                                                                              \
    X(ID_EVENT_MERGE_IN_CHANNEL, 32864)                                                                               \
    X(ID_EVENT_LOGIC_AND, 33341)                                                                                      \
    X(ID_EVENT_LOGIC_OR, 33342)                                                                                       \
    X(ID_EVENT_LOGIC_XOR, 33343)                                                                                      \
    X(ID_EVENT_LOGIC_EQUALS, 33344)                                                                                   \
    X(ID_EVENT_LOGIC_NOT, 33345)                                                                                      \
    X(ID_EVENT_LOGIC_AND_NOT, 33637)                                                                                  \
    X(ID_EVENT_TIME_FILTER, 33335)                                                                                    \
    X(ID_EVENT_VALUE_FILTER, 33384)                                                                                   \
    X(ID_EVENT_FREQ_FILTER, 33414)                                                                                    \
    X(ID_EVENT_LABEL_FILTER, 33717)                                                                                   \
    X(ID_EVENT_ADJUST_TIMES, 33143)                                                                                   \
    X(ID_EVENT_MAKE_POINT_PROCESS, 32924)                                                                             \
    X(ID_EVENT_SET_DURATION, 32906)                                                                                   \
    X(ID_EVENT_SHUFFLE_INTERVALS, 33539)                                                                              \
    X(ID_EVENT_ALIGN, 33054)                                                                                          \
    X(ID_EVENT_SET_PARENT_TRACE, 32996)                                                                               \
    X(ID_EVENT_FROM_LABEL_TEXT, 33715)                                                                                \
    X(ID_EVENT_COLOURS_FROM_TIME, 33459)                                                                              \
    X(ID_EVENT_REORDER_COMPACT, 33509)                                                                                \
    X(ID_EVENT_MAP_EDIT, 33558)                                                                                       \
    X(ID_EVENT_HIDE_SHOW_CHANNELS, 33265)                                                                             \
    X(ID_EVENT_EDIT_SINGLE, 33481)                                                                                    \
    X(ID_EVENT_CHAN_PROPERTIES, 33003)                                                                                \
    X(ID_EVENT_EDIT_BY_COLOUR, 33173)                                                                                 \
    X(ID_EVENT_SCAN_EDIT_TAGS, 33174)                                                                                 \
    X(ID_EVENT_HIDE_ALL_CHANNELS, 33232)                                                                              \
    X(ID_EVENT_SHOW_ALL_CHANNELS, 33233)                                                                              \
    X(ID_EVENT_FILE_IMPORT, 33475)                                                                                    \
    X(ID_EVENT_FILE_EXPORT, 33533)                                                                                    \
    X(ID_EVENT_FILE_LOAD, 33451)                                                                                      \
    X(ID_EVENT_FILE_SAVE, 33450)                                                                                      \
    X(ID_EVENT_IMPORT_PARTITION, 33388)                                                                               \
    X(ID_EVENT_LATENCY_PHASE_DETECT, 33696)                                                                           \
    /* Event analyse. */                                                                                              \
    X(ID_EVENT_FREQUENCY_SPECTRUM, 33418)                                                                             \
    X(ID_EVENT_STIM_RESPONSE_RASTER, 33457)                                                                           \
    X(ID_EVENT_EVOKED_COUNTS, 33172)                                                                                  \
    X(ID_EVENT_LORENZ_PLOT, 33311)                                                                                    \
    X(ID_EVENT_SOJOURN, 33374)                                                                                        \
    X(ID_EVENT_JPSTH, 33446)                                                                                          \
    X(ID_EVENT_MULTI_CHAN_LATENCY, 33593)                                                                             \
    X(ID_EVENT_CORRELATION_INDEX, 33640)                                                                              \
    X(ID_EVENT_SAVE_WAVEFORMS, 32887)                                                                                 \
    X(ID_EVENT_ANALYSIS_TO_DATA, 33138)                                                                               \
    X(ID_EVENT_PCA_QUICK, 33184)                                                                                      \
    X(ID_EVENT_PCA_CLEAR, 33052)                                                                                      \
    X(ID_SPIKE_SORTER_WIZARD, 33284)                                                                                  \
    /* Analyse. */                                                                                                    \
    X(ID_ANALYSE_MEASURE_RE_EVENTS, 33142)                                                                            \
    X(ID_ANALYSE_TRACE_STATISTICS, 33602)                                                                             \
    X(ID_ANALYSE_MEASURE_BOX, 33381)                                                                                  \
    X(ID_ANALYSE_PHASE_PLANE, 33310)                                                                                  \
    X(ID_LAUNCH_TRACE_VS_TRACE, 33648)                                                                                \
    X(ID_ANALYSE_AMPLITUDE_HISTOGRAM, 33373)                                                                          \
    X(ID_ANALYSE_AUTOCORRELATION, 33377)                                                                              \
    X(ID_ANALYSE_CROSSCORRELATION, 33378)                                                                             \
    X(ID_ANALYSE_SPIKE_SHAPE, 33454)                                                                                  \
    /* Add ins and Batch. */                                                                                          \
    X(ID_MARKERS_LOCK, 33314)                                                                                         \
    X(ID_MARKERS_TO_EVENTS, 33718)                                                                                    \
    X(ID_ANNOTATIONS_LOCK, 33315)                                                                                     \
    X(ID_ADDINS_FONT, 33596)                                                                                          \
    X(ID_BATCH_MULTI_PROCESS, 33389)

#define SKM_COMMAND_ID_ENUM(name, value) name = value,
enum ECommandId : int { SKM_COMMAND_IDS(SKM_COMMAND_ID_ENUM) };
#undef SKM_COMMAND_ID_ENUM

// The name of a command id ("ID_FILE_OPEN"), or null for a number the list does not hold.
const char* CommandIdName(int id);
