// placeholder so the library has a source until its first feature lands
namespace platform_workbook_placeholder { int unused = 0; }
