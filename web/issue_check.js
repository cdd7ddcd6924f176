// The issue beside the page, checked against the manifest vortzine --export-issue writes with
// it (vortzine-issue.json: each file's size and SHA-256). A site that has one issue's articles
// and another's tables (or none) would show the one's menus opening the other's articles
// mid-text; the page refuses such files and says which.
'use strict';

window.VortzineIssueCheck = (() => {
  const MANIFEST = 'vortzine-issue.json';
  const EXPORT_AGAIN = 'Export the issue again (vortzine --export-issue DIR) and put all its ' +
                       `files and ${MANIFEST} beside the page.`;
  // Without its tables file the page would show issue 1's menus over the files it has; the
  // other files, when missing, the magazine reports itself as it always has.
  const NEEDED = ['VORTZINE.TAB'];

  // The manifest's files by name, or a problem. `fetchFile` fetches a file of the issue by name
  // (from the issue's folder, or from the one-file magazine).
  async function fetchManifest(fetchFile) {
    let response;
    try {
      response = await fetchFile(MANIFEST);
    } catch {
      response = null;
    }
    if (!response || !response.ok) {
      return { problem: `This issue has no ${MANIFEST}, so the page cannot tell whether its ` +
                        `files belong together. ${EXPORT_AGAIN}` };
    }
    try {
      const manifest = await response.json();
      const files = new Map(manifest.files.map((file) => [file.name, file]));
      if (![...files.values()].every((f) => Number.isInteger(f.size) &&
                                           /^[0-9a-f]{64}$/.test(f.sha256))) {
        throw new Error('a file without its size or hash');
      }
      return { name: typeof manifest.name === 'string' ? manifest.name : '', files };
    } catch (error) {
      return { problem: `${MANIFEST} cannot be read (${error.message}). ${EXPORT_AGAIN}` };
    }
  }

  // The lines that say which fetched files (name, bytes or null) do not match the manifest;
  // none when they all do. `sha256` gives a file's hash as hex.
  function mismatches(manifest, fetched, sha256) {
    if (manifest.problem) return [manifest.problem];
    const problems = [];
    for (const [name, bytes] of fetched) {
      const listed = manifest.files.get(name);
      if (!bytes) {
        if (listed && NEEDED.includes(name)) {
          problems.push(`${name} is missing: ${MANIFEST} lists it.`);
        }
      } else if (!listed) {
        problems.push(`${name} is not one of this issue's files: ${MANIFEST} does not list it.`);
      } else if (bytes.length !== listed.size) {
        problems.push(`${name} is not this issue's: it has ${bytes.length} bytes, ` +
                      `${MANIFEST} says ${listed.size}.`);
      } else if (sha256(bytes) !== listed.sha256) {
        problems.push(`${name} is not this issue's: its SHA-256 is not the one ${MANIFEST} lists.`);
      }
    }
    if (problems.length) problems.push(EXPORT_AGAIN);
    return problems;
  }

  return { fetchManifest, mismatches, MANIFEST };
})();
