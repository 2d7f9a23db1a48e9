#!/bin/sh
# The repository's pre-commit hooks (.pre-commit-hooks.yaml) through Debian's pre-commit,
# in a git repository of the test's own: a commit of a form with an open dataset is
# refused by zorv-close-datasets, and goes through once zorv close-datasets has closed it;
# zorv-naming refuses the example's names. Exit 77 (skipped) without pre-commit or git.
# $1: zorv, $2: the source folder, $3: a folder of the test's own.
set -eu
zorv=$1 source=$2 work=$3
command -v pre-commit >/dev/null 2>&1 && command -v git >/dev/null 2>&1 || { echo "no pre-commit or git"; exit 77; }
fail() { echo "check_precommit: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work/bin" "$work/home" "$work/hooks" "$work/project"
ln -s "$zorv" "$work/bin/zorv"
# Nothing of the user's: his git settings, pre-commit's cache, his registry.
export HOME="$work/home" PRE_COMMIT_HOME="$work/cache" ZORV_REGISTRY="$work/registry.reg" PATH="$work/bin:$PATH"
export GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.org
export GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.org
quiet() { "$@" >"$work/last.log" 2>&1 || { cat "$work/last.log"; return 1; }; }

# The hooks as a repository of their own, as a project would refer to this one.
cp "$source/.pre-commit-hooks.yaml" "$work/hooks/"
cd "$work/hooks"
quiet git init -q && git add . && quiet git commit -q -m hooks
rev=$(git rev-parse HEAD)

cd "$work/project"
quiet git init -q
cp "$source/examples/UDM.pas" "$source/examples/UDM.dfm" .
cat > .pre-commit-config.yaml <<CONFIG
repos:
  - repo: $work/hooks
    rev: $rev
    hooks:
      - id: zorv-close-datasets
CONFIG
git add .pre-commit-config.yaml && quiet git commit -q -m config --no-verify
quiet pre-commit install
git add UDM.pas UDM.dfm
if git commit -q -m "open datasets" >"$work/refused.log" 2>&1; then
  cat "$work/refused.log"; fail "a form with open datasets was committed"
fi
grep -q "cdsClientes.Active: True -> False" "$work/refused.log" || { cat "$work/refused.log"; fail "the refusal does not say why"; }
quiet zorv close-datasets UDM.dfm
git add UDM.dfm
git commit -q -m "closed datasets" >"$work/accepted.log" 2>&1 || { cat "$work/accepted.log"; fail "the closed form was refused"; }

# The naming hook over the same files: the example's names break the standard.
if pre-commit try-repo "$work/hooks" zorv-naming --files UDM.pas UDM.dfm >"$work/naming.log" 2>&1; then
  cat "$work/naming.log"; fail "zorv-naming passed the example's names"
fi
grep -q "cdsClientes -> cds_cdsClientes" "$work/naming.log" || { cat "$work/naming.log"; fail "zorv-naming does not say why"; }
echo "pre-commit hooks ok"
