"""The README's Python examples (its pycon blocks) run as they are shown."""

import doctest
import re

from case_tables import SOURCE_DIR


def test_readme_examples() -> None:
    readme = (SOURCE_DIR / "README.md").read_text("utf-8")
    blocks = re.findall(r"```pycon\n(.*?)```", readme, re.DOTALL)
    assert blocks, "the README has no pycon block"
    parser = doctest.DocTestParser()
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    for number, block in enumerate(blocks, 1):
        test = parser.get_doctest(block, {}, f"README.md block {number}", "README.md", 0)
        runner.run(test)
    assert runner.summarize(verbose=False).failed == 0
