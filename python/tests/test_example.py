"""The Python examples of the README and of docs/python.md print what the
pages show; the README's is the example script."""
import re
import subprocess
import sys


def from_python_section(source_dir):
    readme = (source_dir / "README.md").read_text()
    return readme[readme.index("## From Python"):]


def test_readme_shows_the_example_script_and_its_output(source_dir):
    section = from_python_section(source_dir)
    code = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    shown_output = re.search(r"```text\n(.*?)```", section, re.S).group(1)
    script = source_dir / "Examples" / "Python" / "touching_meshes.py"
    script_code = "".join(line for line in script.read_text().splitlines(keepends=True) if not line.startswith("#"))
    assert code == script_code
    run = subprocess.run([sys.executable, str(script)], capture_output=True, text=True, check=True)
    assert run.stdout == shown_output


def test_readme_gives_the_offline_install_line(source_dir):
    assert "python3 -m pip install --no-build-isolation ." in from_python_section(source_dir)


def test_python_page_shows_the_queries_example_and_its_output(source_dir):
    page = (source_dir / "docs" / "python.md").read_text()
    section = page[page.index("## Distance, rays and time of impact"):]
    code = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    shown_output = re.search(r"```text\n(.*?)```", section, re.S).group(1)
    run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert run.stdout == shown_output
