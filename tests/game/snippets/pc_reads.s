; The instructions that may look at pc before they store their own, each after register-only
; instructions (which leave pc alone while they join a batch), one of them where a jump back
; lands, and the return of a restart vector after its INC. A bus tap sees pc at the instruction
; that accesses; the routine returns with B = 1 and DE = $1234.
.allow_gaps             ; test bodies leave room to spare
.bank 0
.body $0F40, $0FBF

t_pc_reads:
    ld bc, $1234
    inc a
.push:
    push bc
    ld b, 0
    ld c, 8
.pop:
    pop de              ; leaves pc up to date where the jump back lands
.loop:
    push bc
.loop_pop:
    pop bc
    dec c
    jr nz, .loop
    ld a, 1
.call:
    call .sub
    ld b, 0
.rst:
    rst $18
    and a
.ret_nz:
    ret nz
.sub:
    inc a
.sub_ret:
    ret
