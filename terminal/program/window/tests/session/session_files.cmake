# What a session takes from its program's folder. A test that runs a whole session in its own process has copies of
# these beside it.
set(terminal_session_files KESTAENU.NLR tbrk6x.dll v_ansi_.FON v_symbo_.FON v_contr_.FON V_thai.FON DIALOG.FON
                           v_greek_.FON v_turki_.FON v_eeuro_.FON v_cyril_.FON v_hebre_.FON v_ansi.TTF v_symbol.TTF
                           v_contro.TTF V_thai.TTF)
# Such a test also carries the resources of the program that a session reads at start.
set(terminal_session_resources ${PROJECT_SOURCE_DIR}/terminal/program/setting_tables
                               ${PROJECT_SOURCE_DIR}/terminal/program/keyword_tables)
