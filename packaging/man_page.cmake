# Makes the man page from its template for the paths given: where the issues, the sample issue
# and the documents are. A path is written so that groff may break it after any slash (however
# long the folder it names) and so that its hyphens stay hyphens when copied from the page.
# Included by the build, by the installation and by the man page's check.

# PATH as it goes into the page's text.
function(vz_man_page_path out path)
  string(REPLACE "\\" "\\e" text "${path}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REPLACE "\"" "\\(dq" text "${text}")
  string(REPLACE " " "\\ " text "${text}")
  string(REPLACE "/" "/\\:" text "${text}")
  # \% first: a folder name is never hyphenated.
  set(${out} "\\%${text}" PARENT_SCOPE)
endfunction()

# Writes OUTPUT from TEMPLATE; the page's other fields (version, year, bug address) are taken
# from the caller's variables of the same names.
function(vz_make_man_page template output issue_dir sample_dir doc_dir)
  vz_man_page_path(VZ_INSTALLED_ISSUE_DIR "${issue_dir}")
  vz_man_page_path(VZ_INSTALLED_SAMPLE_DIR "${sample_dir}")
  vz_man_page_path(VZ_DOC_DIR "${doc_dir}")
  configure_file("${template}" "${output}" @ONLY)
endfunction()
